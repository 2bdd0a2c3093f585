/*
 * Builds the fixtures the tool-thread tests share: byte-sequence search, a beep recorder, a
 * terminal recorder, a wired-up presenter harness and a simulated tool link. The harness gives its
 * main presenter pointers to its own members, so tests drive the program through that presenter
 * and then check recorded events, progress texts or the survey file on disk. The beep and terminal
 * recorders lock a mutex on each access and return copies, so a test can read them while another
 * thread still writes.
 */
#include "tests/core/ToolThread/ToolHarness.h"

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "core/DataModels/RawStations.h"
#include "core/Settings/OptionSettings.h"
#include "platform/Beep.h"

std::size_t FindSequence(const TBytes& haystack, const TBytes& needle, std::size_t from)
{
    // Keeps the start iterator within the haystack. A `from` of 5 on 3 bytes returns 3, the same
    // value as a failed search.
    if (from >= haystack.size()) return haystack.size();
    const auto at = std::search(haystack.begin() + static_cast<std::ptrdiff_t>(from), haystack.end(),
                                needle.begin(), needle.end());
    return static_cast<std::size_t>(at - haystack.begin());
}

bool HasSequence(const TBytes& haystack, const TBytes& needle, std::size_t from)
{
    // An empty needle matches at `from`, so it counts as found unless `from` is at or past the
    // end.
    return FindSequence(haystack, needle, from) < haystack.size();
}

qvsim::TSimGyro Intermediate(std::uint16_t station)
{
    qvsim::TSimGyro g;
    g.type = 'n';
    g.station = station;
    g.flipCount = 2;
    g.resultFlipCount = 2;
    return g;
}

TBeepCounter::TBeepCounter()
{
    // The hook holds a bare `this`, so the destructor has to clear it before the members go.
    qvp::SetBeepHook([this](int frequency, int duration) {
        std::lock_guard lock(mutex_);
        beeps_.emplace_back(frequency, duration);
    });
}

TBeepCounter::~TBeepCounter() { qvp::SetBeepHook(nullptr); }

std::vector<std::pair<int, int>> TBeepCounter::Beeps() const
{
    std::lock_guard lock(mutex_);
    return beeps_;
}

void TRecordingTerminal::AppendToolText(const std::string& text)
{
    std::lock_guard lock(mutex_);
    text_ += text;
    threads_.push_back(std::this_thread::get_id());
}

std::string TRecordingTerminal::Text() const
{
    std::lock_guard lock(mutex_);
    return text_;
}

std::vector<std::thread::id> TRecordingTerminal::Threads() const
{
    std::lock_guard lock(mutex_);
    return threads_;
}

TToolHarness::TToolHarness()
{
    // SurveyFile and TimeDepthFile spell out this directory and survey name again; change all
    // three together.
    settings.GetOptionSettings().SetSurveyDataDirectory((folder.Path() / "surveys").string());
    settings.GetOptionSettings().SetSurveyName("North Pad 7");
    main.SurveyData = &survey;
    main.SettingsManager = &settings;
    main.Tool = &tool;
    main.ProgressView = &progress.view;
    main.DepthPresenter = &depth;
    main.SoftwareLog = &log.Log();
    main.Dialogs = &mainDialogs;
}

TToolHarness::~TToolHarness() = default;

std::string TToolHarness::SurveyFile() const { return (folder.Path() / "surveys" / "North Pad 7.qvd").string(); }

std::string TToolHarness::TimeDepthFile() const
{
    return (folder.Path() / "surveys" / "North Pad 7-memory.tdlg").string();
}

std::size_t TToolHarness::CountEvents(IMainPresenter::EEvent event) const
{
    const auto codes = main.EventCodes();
    return static_cast<std::size_t>(std::count(codes.begin(), codes.end(), event));
}

std::int32_t TToolHarness::StationsInFile()
{
    // A station's save runs on the saving thread: the file once it has ended.
    survey.WaitForSaves();
    if (!std::filesystem::exists(SurveyFile())) return 0;
    TSurveyData reread(settings, tool.Calibration(), log);
    if (!reread.LoadFromFile(SurveyFile())) {
        ADD_FAILURE() << reread.LoadError();
        // No station count is negative, so a failed load can't be mistaken for an empty or absent
        // file, which gives 0.
        return -1;
    }
    return reread.GetRawStations()->GetCount();
}

bool TToolHarness::ProgressHas(const std::string& text) const
{
    const auto texts = progress.Texts();
    // Matches a whole text, not a part of one.
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

TSimToolLink::TSimToolLink(ELink link, bool withModems)
{
    if (withModems) modems = std::make_unique<qvsim::TSimModems>(sim);
    // A pseudo-terminal on a busy machine can hold the bytes before an escape
    // back and deliver them late, shortening the silence the modems see; the
    // program still waits the full guard, the simulated modems allow for that.
    if (modems && link == ELink::Pty) modems->SetGuardMs(1500);
    // The cast gives both branches a common base type, so the reference binds to the existing
    // object.
    qvsim::ISimEndpoint& endpoint = modems ? static_cast<qvsim::ISimEndpoint&>(*modems) : sim;
    const char* description = modems ? "KRV Wireline Interface R1" : "KRV 4KZDGyro";
    // Created last because it uses the endpoint and driver; as the last member it is also
    // destroyed first.
    served = std::make_unique<TSimLink>(link, endpoint, driver, qvp::TFakeD2XXDevice{0, "TL0001", description});
}
