// The memory download end to end: the window's logic with a recording window,
// its worker on the program's link, over a pseudo-terminal and over the fake
// USB device, to the simulated tool holding a stored survey; the clock
// scaled or manual.
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/DataModels/RawStations.h"
#include "core/DataModels/SurveyData.h"
#include "core/DataModels/TimeDepthLog.h"
#include "core/LongProgress/DownloadData/DownloadDataForm.h"
#include "core/Settings/SurveySettings.h"
#include "core/SurveyLogs/SurveyLogs.h"
#include "tests/core/LongProgress/OperationOverLink.h"
#include "tests/support/RecordingDepthPresenter.h"
#include "tests/support/WireBytes.h"

namespace {

// 2023-11-14 22:13:20 UTC and ten minutes later, as the tool is asked for them.
constexpr std::int32_t TimeA = 1700000000;
constexpr std::int32_t TimeB = TimeA + 600;
constexpr const char* QueryTextA = "231114221320";
constexpr const char* QueryTextB = "231114222320";

qvsim::TSimGyro StoredStation(std::uint16_t number, std::uint32_t time, bool withResult)
{
    qvsim::TSimGyro gyro;
    gyro.station = number;
    gyro.timestamp = time;
    gyro.resultFlipCount = withResult ? 4 : 0;
    return gyro;
}

class DownloadData : public OperationOverLink {
protected:
    TSurveyData survey{settings, tool.Calibration(), software.Log()};
    TRecordingDepthPresenter depth{100.0, 10.0};
    std::unique_ptr<TDownloadDataForm> form;

    void SetUp() override
    {
        OperationOverLink::SetUp();
        if (HasFatalFailure()) return;
        Link().EnablePrefixedCommands();
        Link().EnableOnesComplement();
        form = std::make_unique<TDownloadDataForm>(depth, survey, settings, tool, Link(), software.Log(),
                                                   packets.Log());
    }
    void TearDown() override
    {
        form.reset();
        OperationOverLink::TearDown();
    }

    // Shows the window and lets it run to its end; true when it closed itself.
    bool Download()
    {
        EXPECT_EQ(form->Caption(), "Download Data");
        const int closes = window.CloseRequests();
        EXPECT_TRUE(ui.Run([&] {
            form->SetSink(&window);
            form->FormActivate();
        }));
        return window.CloseRequests() > closes;
    }
    bool Restart()
    {
        const int closes = window.CloseRequests();
        EXPECT_TRUE(ui.Run([&] { form->RestartBtnClick(); }));
        return window.CloseRequests() > closes;
    }
    std::string SurveyFile() const { return (folder.Path() / "surveys" / "North Pad 7.qvd").string(); }
    TRawStation Raw(std::int32_t number)
    {
        TRawStation station;
        EXPECT_TRUE(survey.GetRawStations()->GetStation(number, station)) << number;
        return station;
    }
    TMemoryStation Entry(std::int32_t timestamp)
    {
        TMemoryStation entry;
        EXPECT_TRUE(survey.GetMemoryStation(timestamp, entry)) << timestamp;
        return entry;
    }
    // The stored survey of the query cases: A holds one station with a
    // result, B two, both with results, within the search window.
    void StoreTwoEntrySurvey()
    {
        sim.AddSurvey({"North Pad 7",
                       {StoredStation(1, TimeA, true), StoredStation(2, TimeB - 10, true),
                        StoredStation(3, TimeB + 10, true)}});
        ASSERT_TRUE(survey.AddTimeDepthEntry(TimeA, 30, 250.5));
        ASSERT_TRUE(survey.AddTimeDepthEntry(TimeB, 45, 300.0));
    }
    // Two downloads of the same stored survey, the second in a window of its
    // own; `removed`: a raw station taken out between them, or 0.
    void DownloadTwice(bool fullDump, std::int32_t removed);
    std::size_t Occurrences(const std::vector<std::uint8_t>& needle) const
    {
        const auto bytes = HostBytes();
        std::size_t count = 0;
        for (auto at = bytes.begin(); (at = std::search(at, bytes.end(), needle.begin(), needle.end())) != bytes.end();
             ++at)
            ++count;
        return count;
    }
};

INSTANTIATE_TEST_SUITE_P(Links, DownloadData, ::testing::Values(ELink::Pty, ELink::Usb), LinkName);

}  // namespace

TEST_P(DownloadData, AQueryFindsEachEntrysStationsAndSavesTheSurvey)
{
    StoreTwoEntrySurvey();
    ASSERT_FALSE(survey.UseFullDataDump());
    ASSERT_FALSE(std::filesystem::exists(SurveyFile()));
    ASSERT_TRUE(Download());

    // The tool was asked for each entry by its UTC time text, once each.
    EXPECT_EQ(Occurrences(Oc(QueryTextA)), 1u);
    EXPECT_EQ(Occurrences(Oc(QueryTextB)), 1u);

    ASSERT_EQ(survey.GetRawStations()->GetCount(), 3);
    EXPECT_DOUBLE_EQ(Raw(1).GetDepth(), 250.5);
    EXPECT_EQ(Raw(1).GetMeasurementTime(), 30);
    for (const std::int32_t n : {2, 3}) {
        EXPECT_DOUBLE_EQ(Raw(n).GetDepth(), 300.0) << n;
        EXPECT_EQ(Raw(n).GetMeasurementTime(), 45) << n;
    }
    EXPECT_EQ(Entry(TimeA).GetSearchState(), TMemoryStation::FoundOne);
    EXPECT_EQ(Entry(TimeA).GetFoundStations(), (std::vector<std::int32_t>{1}));
    EXPECT_EQ(Entry(TimeB).GetSearchState(), TMemoryStation::FoundMany);
    EXPECT_EQ(Entry(TimeB).GetFoundStations(), (std::vector<std::int32_t>{2, 3}));
    // Only A's single result reached the survey log.
    EXPECT_EQ(survey.GetSurveyLogs()->GetActiveStationCount(), 1);

    ASSERT_TRUE(std::filesystem::exists(SurveyFile()));
    TSurveyData reread(settings, tool.Calibration(), software.Log());
    ASSERT_TRUE(reread.LoadFromFile(SurveyFile())) << reread.LoadError();
    EXPECT_EQ(reread.GetRawStations()->GetCount(), 3);

    const auto entries = window.Entries();
    ASSERT_GE(entries.size(), 2u);
    EXPECT_EQ(entries[entries.size() - 2], "SData downloaded.");
    for (const char* line : {"STool information received.", "SCalibration loaded successfully.",
                             "NSurvey name: North Pad 7", "SSurvey name found.", "SQuery data prompt entered.",
                             "SDone receiving data dump from tool. Processing data.", "SDone processing data dump.",
                             "SDone downloading data."})
        EXPECT_EQ(Count(window.Lines(), line), 1u) << line;
    const auto log = PacketsLines();
    const auto header = std::find(log.begin(), log.end(), "====== MEMORY DATA DUMP =====");
    ASSERT_NE(header, log.end());
    ASSERT_LT(header + 4, log.end());
    EXPECT_EQ(header[1], tool.GetIdentityText());
    // Then the three stations' packets as the tool sent them.
    for (int i = 2; i <= 4; ++i) EXPECT_GT(header[i].size(), 100u) << header[i];
    EXPECT_TRUE(sim.IsTerminalMode());
    // The query menu was left with an escape, after which nothing was sent.
    EXPECT_EQ(sim.Commands().back(), "terminal Q");
    ASSERT_FALSE(HostBytes().empty());
    EXPECT_EQ(HostBytes().back(), '!');
}

TEST_P(DownloadData, OneResultAmongTwoPacketsGoesToTheSurveyLogAndAnUnsetDepthIsZero)
{
    sim.AddSurvey({"North Pad 7", {StoredStation(1, TimeA - 5, false), StoredStation(2, TimeA + 5, true)}});
    ASSERT_TRUE(survey.AddTimeDepthEntry(TimeA, 20, 3535.5353));
    ASSERT_TRUE(Download());
    ASSERT_EQ(survey.GetRawStations()->GetCount(), 2);
    EXPECT_DOUBLE_EQ(Raw(1).GetDepth(), 0.0);
    EXPECT_DOUBLE_EQ(Raw(2).GetDepth(), 0.0);
    EXPECT_EQ(Entry(TimeA).GetSearchState(), TMemoryStation::FoundMany);
    EXPECT_EQ(survey.GetSurveyLogs()->GetActiveStationCount(), 1);
}

TEST_P(DownloadData, AFullDumpPlacesStationsAtSteppedDepths)
{
    sim.AddSurvey({"North Pad 7",
                   {StoredStation(1, TimeA, true), StoredStation(2, TimeA + 60, true),
                    StoredStation(3, TimeA + 120, false)}});
    sim.SetHexLowerCase(true);  // the dump is upper-cased before it is read
    ASSERT_TRUE(survey.UseFullDataDump()) << "no time/depth entries";
    ASSERT_TRUE(Download());
    ASSERT_EQ(survey.GetRawStations()->GetCount(), 3);
    EXPECT_DOUBLE_EQ(Raw(1).GetDepth(), 100.0);
    EXPECT_DOUBLE_EQ(Raw(2).GetDepth(), 110.0);
    EXPECT_DOUBLE_EQ(Raw(3).GetDepth(), 120.0);
    EXPECT_DOUBLE_EQ(depth.GetCurrentDepth(), 130.0);
    EXPECT_EQ(depth.Steps().size(), 3u);
    for (const auto& thread : depth.Steps()) EXPECT_EQ(thread, ui.ThreadId());
    EXPECT_EQ(survey.GetSurveyLogs()->GetActiveStationCount(), 0);
    EXPECT_TRUE(Shown("S3 Stations processed and added to survey"));
    // The counter went 0, 1, 2, 3 as the stations were added.
    const auto numbers = window.Numbers();
    const auto zero = std::find(numbers.begin(), numbers.end(), "0");
    ASSERT_LE(zero + 4, numbers.end());
    EXPECT_EQ(std::vector<std::string>(zero, zero + 4), (std::vector<std::string>{"0", "1", "2", "3"}));
    EXPECT_TRUE(std::filesystem::exists(SurveyFile()));
    const auto log = PacketsLines();
    const auto header = std::find(log.begin(), log.end(), "====== MEMORY DATA DUMP =====");
    ASSERT_LT(header + 2, log.end());
    EXPECT_EQ(header[2].find_first_of("abcdef"), std::string::npos) << header[2];
}

TEST_P(DownloadData, TheMemorySettingsCanAskForAFullDump)
{
    StoreTwoEntrySurvey();
    settings.GetSurveySettings().SetIgnoreTimeDepthLog(true);
    ASSERT_TRUE(Download());
    EXPECT_EQ(survey.GetRawStations()->GetCount(), 3);
    EXPECT_EQ(Occurrences(Oc(QueryTextA)), 0u);
    EXPECT_EQ(Entry(TimeA).GetSearchState(), TMemoryStation::NotSearched);
}

TEST_P(DownloadData, AStopDuringTheQueryFailsAndARestartDownloads)
{
    StoreTwoEntrySurvey();
    std::atomic<int> queries{0};
    // The first station query is lost on the line and the operator presses Stop meanwhile.
    sim.SetQueryHook([&](const std::string&) {
        if (queries++ > 0) return true;
        form->Stop();
        return false;
    });
    EXPECT_FALSE(Download());
    auto entries = window.Entries();
    ASSERT_GE(entries.size(), 2u);
    EXPECT_EQ(entries[entries.size() - 2], "FCould not download data.");
    EXPECT_TRUE(Shown("FData dump query failed."));
    EXPECT_FALSE(std::filesystem::exists(SurveyFile())) << "saved only after success";
    // It gave up at once: nothing went out after the lost query, not even the escape from the menu.
    const auto bytes = HostBytes();
    const auto query = Oc(QueryTextA);
    ASSERT_GE(bytes.size(), query.size());
    EXPECT_TRUE(std::equal(query.begin(), query.end(), bytes.end() - static_cast<std::ptrdiff_t>(query.size())));

    // The tool dropped the query; Restart walks it again from the start.
    ASSERT_TRUE(Restart());
    entries = window.Entries();
    EXPECT_EQ(entries[entries.size() - 2], "SData downloaded.");
    EXPECT_EQ(Entry(TimeA).GetSearchState(), TMemoryStation::FoundOne);
    EXPECT_EQ(Entry(TimeB).GetSearchState(), TMemoryStation::FoundMany);
    EXPECT_TRUE(std::filesystem::exists(SurveyFile()));
}

TEST_P(DownloadData, ASurveyTheToolDoesNotHoldIsNotQueried)
{
    sim.AddSurvey({"South Pad 2", {StoredStation(1, TimeA, true)}});
    ASSERT_TRUE(survey.AddTimeDepthEntry(TimeA, 30, 250.5));
    EXPECT_FALSE(Download());
    EXPECT_TRUE(Shown("NSurvey name not found on tool. Check correct survey name used."));
    EXPECT_EQ(Occurrences(Oc(QueryTextA)), 0u);
    EXPECT_EQ(survey.GetRawStations()->GetCount(), 0);
    EXPECT_FALSE(std::filesystem::exists(SurveyFile()));
    EXPECT_EQ(window.Entries()[window.Entries().size() - 2], "FCould not download data.");
}

TEST_P(DownloadData, ASilentToolFailsAtTheDigest)
{
    qvsim::TSimPacketFault silent;
    silent.silent = true;
    sim.SetFault(qvsim::ESimPacket::Digest, silent);
    EXPECT_FALSE(Download());
    EXPECT_TRUE(Shown("FCould not communicate with tool."));
    EXPECT_FALSE(Shown("SDone downloading data.")) << "no success line between the failures";
    EXPECT_EQ(window.Entries()[window.Entries().size() - 2], "FCould not download data.");
    const auto commands = sim.Commands();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "terminal Q"), 0);
}

TEST_P(DownloadData, ANameThatMayNotGoOutSendsAndWritesNothing)
{
    // A name the settings would refuse cannot be set; an empty one can.
    ASSERT_FALSE(settings.GetOptionSettings().SetSurveyName("../North"));
    ASSERT_TRUE(settings.GetOptionSettings().SetSurveyName(""));
    ASSERT_TRUE(survey.AddTimeDepthEntry(TimeA, 30, 250.5));
    EXPECT_FALSE(Download());
    const auto lines = window.Lines();
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const std::string& l) { return l.rfind("FSurvey Name Refused: ", 0) == 0; }),
              lines.end());
    EXPECT_TRUE(HostBytes().empty());
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "surveys"));
}

namespace {

class DownloadCutShort : public DownloadData {
protected:
    // Three stored stations, for a full dump (no time/depth entries).
    void StoreThreeStations()
    {
        sim.AddSurvey({"North Pad 7",
                       {StoredStation(1, TimeA, true), StoredStation(2, TimeA + 60, true),
                        StoredStation(3, TimeA + 120, true)}});
        ASSERT_TRUE(survey.UseFullDataDump());
    }
    // The download failed, said why, and kept the `kept` stations that came, in the survey file too.
    void ExpectFailedKeeping(std::int32_t kept, const std::vector<std::string>& why)
    {
        const auto entries = window.Entries();
        ASSERT_GE(entries.size(), 2u);
        EXPECT_EQ(entries[entries.size() - 2], "FCould not download data.");
        EXPECT_EQ(window.CloseRequests(), 0);
        ExpectLinesInOrder(why);
        ASSERT_EQ(survey.GetRawStations()->GetCount(), kept);
        const std::string count = std::to_string(kept) + (kept == 1 ? " station" : " stations");
        EXPECT_TRUE(Shown("W" + count + " received before the download failed, kept in the survey file."));
        ASSERT_TRUE(std::filesystem::exists(SurveyFile()));
        TSurveyData reread(settings, tool.Calibration(), software.Log());
        ASSERT_TRUE(reread.LoadFromFile(SurveyFile())) << reread.LoadError();
        EXPECT_EQ(reread.GetRawStations()->GetCount(), kept);
    }
};

INSTANTIATE_TEST_SUITE_P(Links, DownloadCutShort, ::testing::Values(ELink::Pty, ELink::Usb), LinkName);

}  // namespace

TEST_P(DownloadCutShort, AFullDumpWhoseLinkClosesAfterOneStationSaysSoAndKeepsIt)
{
    StoreThreeStations();
    sim.CutNextStoredAnswer(1, true);
    EXPECT_FALSE(Download());
    ExpectFailedKeeping(1, {"FData dump ended early: the link to the tool closed.",
                            "S1 Stations processed and added to survey", "FFull data dump failed."});
    EXPECT_FALSE(Shown("SDone receiving data dump from tool."));
    EXPECT_DOUBLE_EQ(Raw(1).GetDepth(), 100.0);
}

TEST_P(DownloadCutShort, AFullDumpWhoseToolFallsSilentSaysSoAndKeepsWhatCame)
{
    StoreThreeStations();
    sim.CutNextStoredAnswer(2, false);
    EXPECT_FALSE(Download());
    ExpectFailedKeeping(2, {"FData dump ended early: the tool stopped answering.",
                            "S2 Stations processed and added to survey", "FFull data dump failed."});
}

TEST_P(DownloadCutShort, AQueryWhoseLinkClosesInTheSecondAnswerSaysWhichAndKeepsWhatCame)
{
    StoreTwoEntrySurvey();
    // The second entry's answer stops after its first station, and the line goes dead.
    sim.SetQueryHook([this](const std::string& query) {
        if (query == QueryTextB) sim.CutNextStoredAnswer(1, true);
        return true;
    });
    EXPECT_FALSE(Download());
    ExpectFailedKeeping(2, {"SQuery data prompt entered.", "FEntry 2 of 2: the answer ended early: the link to the tool "
                            "closed.", "FData dump query failed."});
    EXPECT_EQ(Entry(TimeA).GetSearchState(), TMemoryStation::FoundOne);
    EXPECT_EQ(Entry(TimeB).GetFoundStations(), (std::vector<std::int32_t>{2}));
}

TEST_P(DownloadCutShort, AQueryTheToolDoesNotAnswerSaysSo)
{
    StoreTwoEntrySurvey();
    sim.SetQueryHook([](const std::string& query) { return query != QueryTextA; });
    EXPECT_FALSE(Download());
    EXPECT_TRUE(Shown("FEntry 1 of 2: the answer ended early: the tool stopped answering."));
    EXPECT_TRUE(Shown("FData dump query failed."));
    EXPECT_EQ(survey.GetRawStations()->GetCount(), 0);
    EXPECT_FALSE(std::filesystem::exists(SurveyFile())) << "nothing came, nothing written";
}

TEST_P(DownloadData, ACorruptedLineInAQueryIsShownAndTheOtherStationsCome)
{
    StoreTwoEntrySurvey();
    qvsim::TSimPacketFault corrupted;
    corrupted.nonHexInBody = true;
    sim.QueueFault(qvsim::ESimPacket::StoredGyro, {});         // entry A's station
    sim.QueueFault(qvsim::ESimPacket::StoredGyro, corrupted);  // entry B's first
    ASSERT_TRUE(Download());
    const auto lines = window.Lines();
    const auto warning = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("WEntry 2 of 2: a line from the tool could not be read and was skipped (", 0) == 0;
    });
    EXPECT_NE(warning, lines.end()) << ::testing::PrintToString(lines);
    ASSERT_EQ(survey.GetRawStations()->GetCount(), 2);
    EXPECT_EQ(Entry(TimeB).GetSearchState(), TMemoryStation::FoundOne);
    EXPECT_TRUE(Shown("S2 of 2 entries found."));
    EXPECT_EQ(form->ShortfallText(), "");
}

TEST_P(DownloadData, AQueryThatMatchesNothingSaysSoAndTheLogShowsItChanged)
{
    // Stored far from every entry's search window.
    sim.AddSurvey({"North Pad 7", {StoredStation(1, TimeA - 5000, true)}});
    for (const std::int32_t t : {TimeA, TimeB, TimeB + 600}) ASSERT_TRUE(survey.AddTimeDepthEntry(t, 30, 100.0));
    const std::uint64_t before = survey.GetTimeDepthLog()->GetLastChangeStamp();
    EXPECT_FALSE(Download()) << "the window stays open with the count";
    EXPECT_TRUE(Shown("W0 of 3 entries found."));
    EXPECT_EQ(window.Entries()[window.Entries().size() - 2], "SData downloaded.");
    EXPECT_EQ(window.ErrorBars(), 0);
    EXPECT_EQ(form->ShortfallText(), "0 of 3 entries found.");
    for (const std::int32_t t : {TimeA, TimeB, TimeB + 600})
        EXPECT_EQ(Entry(t).GetSearchState(), TMemoryStation::NotFound) << t;
    // The grids refresh from this stamp when the download's action ends.
    EXPECT_TRUE(survey.GetTimeDepthLog()->ChangedSinceStamp(before));
    // Each answer's closing line holds no station and is no fault.
    EXPECT_EQ(software.Text().find("Packet Too Short"), std::string::npos);
}

// A download whose save into the survey file fails (a folder stands where the
// file goes) says so and "Could not download data.", and holds its three
// stations. The operator clears the fault and presses Restart, as the failed
// window offers: the tool is asked again and the file read back must hold
// each of the tool's stations once, as the survey data does.
TEST_P(DownloadData, ARestartAfterAFailedSaveHoldsAndSavesEachStationOnce)
{
    StoreTwoEntrySurvey();
    std::filesystem::create_directories(SurveyFile());
    EXPECT_FALSE(Download());
    const auto lines = window.Lines();
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const std::string& l) { return l.rfind("FSurvey data not saved: ", 0) == 0; }),
              lines.end())
        << ::testing::PrintToString(lines);
    EXPECT_EQ(window.Entries()[window.Entries().size() - 2], "FCould not download data.");
    ASSERT_EQ(survey.GetRawStations()->GetCount(), 3);

    std::filesystem::remove(SurveyFile());
    Restart();
    EXPECT_EQ(survey.GetRawStations()->GetCount(), 3);
    EXPECT_EQ(Entry(TimeA).GetFoundStations().size(), 1u);
    EXPECT_EQ(survey.GetSurveyLogs()->GetActiveStationCount(), 1);
    ASSERT_TRUE(std::filesystem::is_regular_file(SurveyFile()));
    TSurveyData reread(settings, tool.Calibration(), software.Log());
    ASSERT_TRUE(reread.LoadFromFile(SurveyFile())) << reread.LoadError();
    EXPECT_EQ(reread.GetRawStations()->GetCount(), 3);
}

// Download Data a second time from the menu (a new window) over the same
// stored survey, either way the download goes: each reading the survey data
// holds already is left as it is and counted, the entries point at those
// stations, the depths are not stepped again and the window stays open with
// the count. A reading the operator removed meanwhile comes again.
void DownloadData::DownloadTwice(bool fullDump, std::int32_t removed)
{
    StoreTwoEntrySurvey();
    settings.GetSurveySettings().SetIgnoreTimeDepthLog(fullDump);
    ASSERT_TRUE(Download());
    ASSERT_EQ(survey.GetRawStations()->GetCount(), 3);
    if (removed != 0) {
        ASSERT_TRUE(survey.GetRawStations()->RemoveStation(removed));
    }
    const std::int32_t held = removed == 0 ? 3 : 2;

    form = std::make_unique<TDownloadDataForm>(depth, survey, settings, tool, Link(), software.Log(), packets.Log());
    const std::size_t before = Lines().size();
    EXPECT_FALSE(Download()) << "the window stays open with the count";
    const auto all = Lines();
    const std::vector<std::string> lines(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    const std::string count = std::to_string(held) + " stations were already in the survey: not added again.";
    EXPECT_EQ(Count(lines, "W" + count), 1u) << ::testing::PrintToString(lines);
    EXPECT_EQ(form->HeldText(), std::to_string(held) + " stations already held.");
    EXPECT_EQ(window.Entries()[window.Entries().size() - 2], "SData downloaded.");
    EXPECT_EQ(window.ErrorBars(), 0);
    EXPECT_EQ(survey.GetRawStations()->GetCount(), 3);
    if (fullDump) {
        EXPECT_EQ(Count(lines, "S0 Stations processed and added to survey"), 1u);
        EXPECT_DOUBLE_EQ(depth.GetCurrentDepth(), 130.0) << "stepped for the first download alone";
        EXPECT_EQ(survey.GetSurveyLogs()->GetActiveStationCount(), 0);
    } else {
        EXPECT_EQ(Entry(TimeA).GetFoundStations(), (std::vector<std::int32_t>{1}));
        const std::vector<std::int32_t> atB =
            removed == 0 ? std::vector<std::int32_t>{2, 3} : std::vector<std::int32_t>{2, 4};
        EXPECT_EQ(Entry(TimeB).GetFoundStations(), atB);
        if (removed != 0) {
            EXPECT_DOUBLE_EQ(Raw(4).GetDepth(), 300.0);
        }
        // Entry A's result went into the survey log once.
        EXPECT_EQ(survey.GetSurveyLogs()->GetActiveStationCount(), 1);
    }
    TSurveyData reread(settings, tool.Calibration(), software.Log());
    ASSERT_TRUE(reread.LoadFromFile(SurveyFile())) << reread.LoadError();
    EXPECT_EQ(reread.GetRawStations()->GetCount(), 3);
}

TEST_P(DownloadData, ASecondQueryHoldsEachReadingOnce) { DownloadTwice(false, 0); }
TEST_P(DownloadData, ASecondFullDumpHoldsEachReadingOnceAndStepsNoDepth) { DownloadTwice(true, 0); }
TEST_P(DownloadData, ASecondQueryBringsBackOnlyTheReadingTheOperatorRemoved) { DownloadTwice(false, 3); }

// Kept until mended: a full dump's reading the operator removed comes back at
// the next step after the last (130 m, under the 120 m of the reading taken
// after it) instead of at its own place in the dump (110 m), and nothing says so.
TEST_P(DownloadData, ASecondFullDumpPutsARemovedReadingBackAtItsOwnStep)
{
    StoreTwoEntrySurvey();
    settings.GetSurveySettings().SetIgnoreTimeDepthLog(true);
    ASSERT_TRUE(Download());
    ASSERT_EQ(survey.GetRawStations()->GetCount(), 3);
    ASSERT_DOUBLE_EQ(Raw(2).GetDepth(), 110.0);
    ASSERT_TRUE(survey.GetRawStations()->RemoveStation(2));
    form = std::make_unique<TDownloadDataForm>(depth, survey, settings, tool, Link(), software.Log(), packets.Log());
    (void)Download();
    ASSERT_EQ(survey.GetRawStations()->GetCount(), 3);
    // The reading is back under a new number; the dump's order puts it between 100 and 120 m.
    for (std::int32_t number = 4; number <= 5; ++number) {
        TRawStation station;
        if (!survey.GetRawStations()->GetStation(number, station)) continue;
        EXPECT_DOUBLE_EQ(station.GetDepth(), 110.0) << "raw station " << number;
    }
}
