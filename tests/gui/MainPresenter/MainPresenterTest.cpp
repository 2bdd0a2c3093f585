// The survey program's controller thread with the tool thread behind it and
// recording stand-ins for the views it refreshes and the windows it shows:
// its event codes run one at a time in posting order, codes it does not know
// are dropped, termination drops what is still queued, and the data files
// are chosen by their extension with its exact case.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QWidget>

#include "core/DataModels/RawStations.h"
#include "core/DataModels/SurveyData.h"
#include "core/LongProgress/LoadSurveyFile/LoadSurveyFileForm.h"
#include "core/LongProgress/LongProgressHost.h"
#include "core/Settings/OptionSettings.h"
#include "core/Settings/SettingsManager.h"
#include "core/Settings/SurveySettings.h"
#include "core/Tool/QVTool.h"
#include "core/ViewFramework/ProgressView.h"
#include "gui/Forms/LongProgressFormHost.h"
#include "gui/MainPresenter/MainPresenter.h"
#include "gui/QtPlatform/QtUiDispatcher.h"
#include "platform/D2XXDriver.h"
#include "platform/MessageBoxCodes.h"
#include "platform/UiServices.h"
#include "tests/core/DataModels/SurveyWritesDriver.h"
#include "tests/gui/Presenters/SurveyDataFixture.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/FakeD2XXDriver.h"
#include "tests/support/FakeDeviceWatcher.h"
#include "tests/support/RecordingSinks.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitUntil.h"

namespace fs = std::filesystem;

namespace {

// What the controller did, in order.
class TCalls {
public:
    void Add(const std::string& call)
    {
        std::lock_guard lock(mutex_);
        calls_.push_back(call);
    }
    std::vector<std::string> All() const
    {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    std::size_t Size() const { return All().size(); }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
};

class TRecordingSurveyLogsWindow : public ISurveyLogsWindow {
public:
    explicit TRecordingSurveyLogsWindow(TCalls& calls) : calls_(calls) {}
    void Show() override { calls_.Add("survey logs window"); }

private:
    TCalls& calls_;
};

// The real controller; its view refresh and terminal are noted before they run.
class TRecordingController : public TMainPresenter {
public:
    TRecordingController(const TParts& parts, TCalls& calls) : TMainPresenter(parts), calls_(calls) {}
    ~TRecordingController() override { Finish(); }

    void RefreshViews() override
    {
        calls_.Add("refresh");
        TMainPresenter::RefreshViews();
    }
    void ShowTerminal() override { calls_.Add("terminal"); }

private:
    TCalls& calls_;
};

class MainPresenter : public ::testing::Test {
protected:
    MainPresenter()
    {
        TMainPresenter::TParts parts;
        parts.Owner = &owner;
        parts.DataFolder = (folder.Path() / "Data").string();
        parts.Watcher = &watcher;
        parts.SoftwareLog = &software.Log();
        parts.PacketsLog = &packets.Log();
        parts.CommunicationLog = &communication.Log();
        parts.SurveyLogsWindow = [this](QWidget*, TSurveyDataPresenter&, TSettingsManager&, TSurveyLogs&) {
            return &surveyLogs;
        };
        controller = std::make_unique<TRecordingController>(parts, calls);
        controller->GetProgressView().AddLabel("MainWindow", caption);
    }

    // Serves the controller's calls on this thread until `count` calls were
    // made (real time only as a safety net).
    bool ServeUntilCalls(std::size_t count)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (calls.Size() < count && std::chrono::steady_clock::now() < limit) {
            dispatcher.RunQueuedCalls();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return calls.Size() >= count;
    }

    // Posts the terminal event behind whatever was posted, serves until it
    // ran, and gives the calls made since the previous marker.
    std::vector<std::string> CallsUpToMarker()
    {
        controller->PostEvent(IMainPresenter::EventShowTerminal);
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        for (;;) {
            const std::vector<std::string> all = calls.All();
            if (all.size() > seen && all.back() == "terminal") {
                std::vector<std::string> since(all.begin() + static_cast<std::ptrdiff_t>(seen), all.end() - 1);
                seen = all.size();
                return since;
            }
            if (std::chrono::steady_clock::now() > limit) return {"(no marker)"};
            dispatcher.RunQueuedCalls();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    qvp::TQtUiDispatcher dispatcher;
    TScriptedDialogs dialogs;
    qvp::TUiServicesScope services{&dispatcher, &dialogs};
    qvp::TFakeD2XXDriver driver;  // no USB device
    qvp::TD2XXDriverOverride useDriver{driver};
    TFakeDeviceWatcher watcher;
    TTempDir folder;
    TCapturedLog software, packets, communication;
    QWidget owner;
    TCalls calls;
    TRecordingSurveyLogsWindow surveyLogs{calls};
    std::shared_ptr<TRecordingLabel> caption = std::make_shared<TRecordingLabel>();
    std::unique_ptr<TRecordingController> controller;
    std::size_t seen = 0;
};

std::vector<std::string> InfoLines(const std::string& log)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < log.size()) {
        std::size_t end = log.find('\n', start);
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(start, end - start);
        const std::size_t tag = line.find(":Info:");
        if (tag != std::string::npos) {
            std::string text = line.substr(tag + 6);
            while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) text.pop_back();
            lines.push_back(text);
        }
        start = end + 1;
    }
    return lines;
}

}  // namespace

TEST_F(MainPresenter, RunsEventsOneAtATimeInPostingOrder)
{
    controller->PostEvent(IMainPresenter::EventRefreshViews);
    controller->PostEvent(IMainPresenter::EventRefreshViews);
    controller->PostEvent(IMainPresenter::EventShowSurveyLogs);
    ASSERT_TRUE(ServeUntilCalls(3));
    EXPECT_EQ(calls.All(), (std::vector<std::string>{"refresh", "refresh", "survey logs window"}));
    EXPECT_NE(software.Text().find("Showing Selected Stations In Survey"), std::string::npos);
}

TEST_F(MainPresenter, DropsCodesItDoesNotKnow)
{
    // Codes no event has, as an integer sent into the queue would come.
    for (const std::int32_t code : {0, 10, 5, 0xFFFF}) controller->PostEvent(static_cast<IMainPresenter::EEvent>(code));
    EXPECT_EQ(CallsUpToMarker(), std::vector<std::string>{});
    // The marker is taken off the queue once its handling returned.
    EXPECT_TRUE(WaitUntil([&] { return !controller->HasEvent(); }));
    EXPECT_EQ(controller->FrontEvent(), IMainPresenter::EventNone);
}

TEST_F(MainPresenter, TerminationDropsQueuedEventsAndEndsTheLog)
{
    // The controller waits inside the first refresh until this thread serves it.
    controller->PostEvent(IMainPresenter::EventRefreshViews);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (dispatcher.QueuedCount() == 0 && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(dispatcher.QueuedCount(), 1u);
    for (const auto event : {IMainPresenter::EventShowSurveyLogs, IMainPresenter::EventRefreshViews,
                             IMainPresenter::EventShowTerminal, IMainPresenter::EventRefreshViews,
                             IMainPresenter::EventShowSurveyLogs})
        controller->PostEvent(event);
    controller->Terminate();
    controller->Finish();

    EXPECT_EQ(calls.All(), std::vector<std::string>{"refresh"});
    const std::vector<std::string> lines = InfoLines(software.Text());
    ASSERT_GE(lines.size(), 3u);
    // The tool thread's own last lines come between; the controller's are in this order.
    const auto at = [&lines](const std::string& text) {
        return std::find(lines.begin(), lines.end(), text) - lines.begin();
    };
    EXPECT_LT(at("Exiting Controller"), at("Terminating Zarn Dolvik Tool"));
    EXPECT_LT(at("Terminating Zarn Dolvik Tool"), at("Controller Exit"));
    EXPECT_EQ(lines[lines.size() - 2], "Controller Exit");
    EXPECT_EQ(lines.back(), "===== PROGRAM FINISHED =====");
    EXPECT_EQ(software.Text().find("Showing Selected Stations In Survey"), std::string::npos);
}

TEST_F(MainPresenter, LoadFileGoesByTheExactExtension)
{
    // A survey file with three raw stations, under several names.
    sdtest::TOpenSurvey source;
    source.AddRawStations();
    const fs::path surveys = folder.Path() / "Files";
    fs::create_directories(surveys);
    ASSERT_TRUE(source.doc.SaveToFile((surveys / "well.qvd").string()));
    fs::copy_file(surveys / "well.qvd", surveys / "well.QVD");
    fs::copy_file(surveys / "well.qvd", surveys / "well.txt");

    struct TCase {
        const char* name;
        bool loaded;
        bool refreshed;
        std::int32_t stations;
    };
    const TCase cases[] = {
        {"missing.qvd", false, false, 0},
        {"well.QVD", false, true, 0},
        {"well.txt", false, true, 0},
        {"well.qvd", true, true, 3},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(controller->LoadFile((surveys / c.name).string()), c.loaded);
        EXPECT_EQ(CallsUpToMarker(), c.refreshed ? std::vector<std::string>{"refresh"} : std::vector<std::string>{});
        EXPECT_EQ(controller->GetSurveyData().GetRawStations()->GetCount(), c.stations);
    }
    EXPECT_EQ(dialogs.AskedCount(), 0u);

    // A file the document refuses says why, and the views are still refreshed.
    std::ofstream(surveys / "broken.qvd") << "not a survey";
    dialogs.Press(qvp::answer::Ok);
    EXPECT_FALSE(controller->LoadFile((surveys / "broken.qvd").string()));
    EXPECT_EQ(CallsUpToMarker(), std::vector<std::string>{"refresh"});
    ASSERT_EQ(dialogs.AskedCount(), 1u);
    EXPECT_EQ(dialogs.Asked()[0].Caption, TSurveyData::MessageCaption);
    EXPECT_FALSE(controller->GetSurveyData().LoadError().empty());
    EXPECT_EQ(dialogs.Asked()[0].Text, controller->GetSurveyData().LoadError());
    EXPECT_EQ(controller->GetSurveyData().GetRawStations()->GetCount(), 3);
}

namespace {

// Shows each long operation in the program's window and notes its caption;
// installed for its lifetime.
class TNotingLongProgressHost : public ILongProgressHost {
public:
    TNotingLongProgressHost() { Install(this); }
    ~TNotingLongProgressHost() override { Install(nullptr); }
    void ShowModal(TLongProgress& operation) override
    {
        captions.push_back(operation.Caption());
        window.ShowModal(operation);
    }
    TLongProgressFormHost window;
    std::vector<std::string> captions;
};

}  // namespace

// A survey file loads while the long-operation window shows how far the
// load got; a file the document refuses is named with the reason once that
// window has closed.
TEST_F(MainPresenter, SurveyFilesLoadInTheirWindow)
{
    TNotingLongProgressHost host;
    sdtest::TOpenSurvey source;
    source.AddRawStations();
    const fs::path surveys = folder.Path() / "Files";
    ASSERT_TRUE(source.doc.SaveToFile((surveys / "well.qvd").string()));
    std::ofstream(surveys / "broken.zdpr") << "not a survey";

    EXPECT_TRUE(controller->LoadFile((surveys / "well.qvd").string()));
    EXPECT_EQ(host.captions, std::vector<std::string>{TLoadSurveyFileForm::Title});
    EXPECT_EQ(controller->GetSurveyData().GetRawStations()->GetCount(), 3);
    EXPECT_EQ(dialogs.AskedCount(), 0u);

    dialogs.Press(qvp::answer::Ok);
    EXPECT_FALSE(controller->LoadFile((surveys / "broken.zdpr").string()));
    EXPECT_EQ(host.captions.size(), 2u);
    ASSERT_EQ(dialogs.AskedCount(), 1u);
    EXPECT_EQ(dialogs.Asked()[0].Caption, TSurveyData::MessageCaption);
    EXPECT_EQ(dialogs.Asked()[0].Text, controller->GetSurveyData().LoadError());
    EXPECT_NE(dialogs.Asked()[0].Text.find("not valid JSON"), std::string::npos) << dialogs.Asked()[0].Text;
    EXPECT_EQ(controller->GetSurveyData().GetRawStations()->GetCount(), 3);
}

// A survey saves to its own file after every station. While one runs, no
// load or reprocess may bring in another file's settings (its survey name
// and folder among them): the running survey would go on in that file.
TEST_F(MainPresenter, NothingIsLoadedWhileASurveyRuns)
{
    TOptionSettings& options = controller->GetSettingsManager().GetOptionSettings();
    options.SetSurveyDataDirectory((folder.Path() / "Surveys").string());
    options.SetSurveyName("KT");
    const std::string surveyFile = options.SurveyFilePath();
    ASSERT_TRUE(controller->GetSurveyData().SaveToSurveyFile());

    sdtest::TOpenSurvey source;  // "Well 7", saved in a folder of its own
    source.settings.GetOptionSettings().SetSurveyName("Other");
    source.AddRawStations();
    const std::string other = (folder.Path() / "Other.qvd").string();
    ASSERT_TRUE(source.doc.SaveToFile(other));
    const std::string otherBytes = ReadFileBytes(other);

    controller->GetTool().StartSurvey(true);
    for (const char* path : {"Other.qvd", "menu load", "menu reprocess"}) {
        SCOPED_TRACE(path);
        const std::size_t asked = dialogs.AskedCount();
        dialogs.Press(qvp::answer::Ok);
        if (std::string(path) == "menu load") {
            controller->LoadSurveyData();
        } else if (std::string(path) == "menu reprocess") {
            controller->ReprocessSurveyData();
        } else {
            EXPECT_FALSE(controller->LoadFile(other));
        }
        CallsUpToMarker();
        // Said, before any file is asked for.
        ASSERT_EQ(dialogs.AskedCount(), asked + 1);
        const auto told = dialogs.Asked().back();
        EXPECT_EQ(told.Kind, TScriptedDialogs::EKind::MessageBox);
        EXPECT_EQ(told.Caption, TSurveyData::MessageCaption);
        EXPECT_NE(told.Text.find("A survey is running"), std::string::npos) << told.Text;
        EXPECT_NE(told.Text.find(surveyFile), std::string::npos) << told.Text;
        EXPECT_EQ(options.GetSurveyName(), "KT");
        EXPECT_EQ(options.SurveyFilePath(), surveyFile);
        EXPECT_EQ(controller->GetSurveyData().GetRawStations()->GetCount(), 0);
    }
    EXPECT_EQ(caption->Text(), "Data failed to reprocess.");
    // The survey's next save goes where it went before; the other file is as it was.
    ASSERT_TRUE(controller->GetSurveyData().SaveToSurveyFile());
    EXPECT_EQ(ReadFileBytes(other), otherBytes);
    EXPECT_TRUE(fs::exists(surveyFile));

    // Once the survey ended, the file loads.
    controller->GetTool().EndSurvey();
    EXPECT_TRUE(controller->LoadFile(other));
    EXPECT_EQ(controller->GetSurveyData().GetRawStations()->GetCount(), 3);
    EXPECT_EQ(ReadFileBytes(other), otherBytes);
}

// What is at a data file's path but cannot be read: each load says why and
// the program goes on; the views are refreshed as after any load.
TEST_F(MainPresenter, FilesThatCannotBeReadAreNamedAndTheProgramGoesOn)
{
    const fs::path files = folder.Path() / "Files";
    fs::create_directories(files / "Folder.qvd");
    fs::create_directories(files / "Folder.zdrw");
    ASSERT_EQ(::mkfifo((files / "Pipe.zdpr").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", files / "Device.qvd");
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {
        {"Folder.qvd", "it is a folder."},
        {"Folder.zdrw", "it is a folder."},
        {"Pipe.zdpr", "it is not a file."},
        {"Device.qvd", "it is not a file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (files / c.name).string();
        const std::size_t asked = dialogs.AskedCount();
        dialogs.Press(qvp::answer::Ok);
        bool loaded = true;
        EXPECT_NO_THROW(loaded = controller->LoadFile(path));
        EXPECT_FALSE(loaded);
        EXPECT_EQ(CallsUpToMarker(), std::vector<std::string>{"refresh"});
        ASSERT_EQ(dialogs.AskedCount(), asked + 1);
        EXPECT_EQ(dialogs.Asked().back().Caption, TSurveyData::MessageCaption);
        EXPECT_EQ(dialogs.Asked().back().Text, "Cannot read " + path + ": " + c.reason);
    }
    EXPECT_EQ(controller->GetSurveyData().GetRawStations()->GetCount(), 0);
    EXPECT_FALSE(controller->IsFinished());
}

TEST_F(MainPresenter, ReprocessImportsWhateverFileIsPicked)
{
    sdtest::TOpenSurvey source;
    source.AddRawStations();
    const fs::path file = folder.Path() / "picked.qvd";
    ASSERT_TRUE(source.doc.SaveToFile(file.string()));

    dialogs.Choose(file.string());
    dialogs.Press(qvp::answer::Ok);  // the import's refusal: the file has no latitude
    controller->ReprocessSurveyData();
    EXPECT_EQ(CallsUpToMarker(), std::vector<std::string>{"refresh"});
    const std::string log = software.Text();
    EXPECT_NE(log.find("Importing File: " + file.string()), std::string::npos);
    ASSERT_EQ(dialogs.AskedCount(), 2u);
    EXPECT_EQ(dialogs.Asked()[0].File.Filter, TMainPresenter::ReprocessFilter);
    EXPECT_EQ(caption->Text(), "Data failed to reprocess.");
}

// The survey data read whole from a file another program then rewrote in
// place, its size and times put back as they were: the data holds nothing
// unsaved, yet reprocessing that file would replace stations no file holds
// any more. The operator is asked, naming why; No keeps the data.
TEST_F(MainPresenter, ReprocessOfAFileAnotherProgramRewroteAsksFirst)
{
    sdtest::TOpenSurvey source;
    source.AddRawStations();
    const std::string file = (folder.Path() / "rewritten.qvd").string();
    ASSERT_TRUE(source.doc.SaveToFile(file));
    ASSERT_TRUE(controller->LoadFile(file));
    ASSERT_EQ(controller->GetSurveyData().GetRawStations()->GetCount(), 3);
    CallsUpToMarker();
    // The file as this program read it: nothing unsaved, nothing to ask.
    {
        const std::size_t asked = dialogs.AskedCount();
        dialogs.Choose(file);
        dialogs.Press(qvp::answer::Ok);  // the import's refusal: the file has no latitude
        controller->ReprocessSurveyData();
        ASSERT_EQ(dialogs.AskedCount(), asked + 2);
        EXPECT_EQ(dialogs.Asked().back().Text.find("another program"), std::string::npos)
            << dialogs.Asked().back().Text;
        ASSERT_EQ(controller->GetSurveyData().GetRawStations()->GetCount(), 3);
        CallsUpToMarker();
    }

    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    std::string bytes = ReadFileBytes(file);
    const std::size_t digit = bytes.find_first_of("123456789", bytes.find("Raw Stations"));
    ASSERT_NE(digit, std::string::npos);
    bytes[digit] = bytes[digit] == '9' ? '8' : static_cast<char>(bytes[digit] + 1);
    {
        std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);

    const std::size_t asked = dialogs.AskedCount();
    dialogs.Choose(file);
    dialogs.Press(qvp::answer::No);
    controller->ReprocessSurveyData();
    ASSERT_EQ(dialogs.AskedCount(), asked + 2);
    const auto question = dialogs.Asked().back();
    EXPECT_EQ(question.Kind, TScriptedDialogs::EKind::MessageBox);
    EXPECT_NE(question.Text.find("Reprocessing " + file +
                                 " replaces the survey data held now, and another program "
                                 "changed the file"),
              std::string::npos)
        << question.Text;
    EXPECT_EQ(caption->Text(), "Data not reprocessed.");
    EXPECT_EQ(controller->GetSurveyData().GetRawStations()->GetCount(), 3);
    EXPECT_EQ(ReadFileBytes(file), bytes);
}

// The survey data read from a file that then went or that another program
// rewrote, another file reprocessed: what the data holds may be in no file
// any more, so the operator is asked, naming that file; No keeps the data.
TEST_F(MainPresenter, ReprocessOfAnotherFileAsksWhenWhatIsHeldIsInNoFile)
{
    const std::string fault[] = {"removed", "rewritten"};
    for (const std::string& how : fault) {
        SCOPED_TRACE(how);
        sdtest::TOpenSurvey source;
        source.AddRawStations();
        const std::string file = (folder.Path() / (how + ".qvd")).string();
        const std::string other = (folder.Path() / (how + " other.qvd")).string();
        ASSERT_TRUE(source.doc.SaveToFile(file));
        ASSERT_TRUE(source.doc.SaveToFile(other));
        controller->GetSurveyData().ClearAll();
        ASSERT_TRUE(controller->LoadFile(file));
        ASSERT_EQ(controller->GetSurveyData().GetRawStations()->GetCount(), 3);
        CallsUpToMarker();
        if (how == "removed") {
            std::filesystem::remove(file);
        } else {
            // Another program's save: a new file renamed into place.
            {
                std::ofstream(file + ".new") << "{\"Raw Stations\": []}";
            }
            std::filesystem::rename(file + ".new", file);
        }

        const std::size_t asked = dialogs.AskedCount();
        dialogs.Choose(other);
        dialogs.Press(qvp::answer::No);
        controller->ReprocessSurveyData();
        ASSERT_EQ(dialogs.AskedCount(), asked + 2);
        const auto question = dialogs.Asked().back();
        EXPECT_EQ(question.Kind, TScriptedDialogs::EKind::MessageBox);
        EXPECT_NE(question.Text.find("Reprocessing " + other + " replaces the survey data held now, and " + file +
                                     " was changed or removed since this program loaded or saved the survey data"),
                  std::string::npos)
            << question.Text;
        EXPECT_EQ(caption->Text(), "Data not reprocessed.");
        EXPECT_EQ(controller->GetSurveyData().GetRawStations()->GetCount(), 3);
        CallsUpToMarker();
    }
}

TEST_F(MainPresenter, CancelledLoadStillRefreshesAndCancelledSaveSaysNothing)
{
    dialogs.Choose("");
    controller->LoadSurveyData();
    EXPECT_EQ(CallsUpToMarker(), std::vector<std::string>{"refresh"});
    controller->GetSettingsManager().GetOptionSettings().SetSurveyName("Well 7");
    dialogs.Choose("");
    controller->SaveSurveyData();
    EXPECT_EQ(CallsUpToMarker(), std::vector<std::string>{});
    ASSERT_EQ(dialogs.AskedCount(), 2u);
    EXPECT_EQ(dialogs.Asked()[0].File.Filter, TMainPresenter::SurveyFilter);
    EXPECT_EQ(dialogs.Asked()[1].File.Filter, TMainPresenter::SaveFilter);
    EXPECT_EQ(dialogs.Asked()[1].File.DefaultExtension, ".qvd");
    EXPECT_EQ(dialogs.Asked()[1].File.InitialName, "Well 7");  // the survey's name offered
    // The dialog asks nothing about a file that is there: the save asks, once,
    // and says whether another program changed it.
    EXPECT_EQ(dialogs.Asked()[1].File.Options & qvp::fd::OverwritePrompt, 0u);
}

// The saves a survey asks for after each station, failing on the disk (a
// file stands where the survey folder would be made): the user is told in
// one message on the user-interface thread, not one a station, and again
// only after a save succeeded and the saves failed anew.
TEST_F(MainPresenter, FailingSurveySavesAreToldOncePerRunOfFailures)
{
    const fs::path blocker = folder.Path() / "NotAFolder";
    const auto block = [&] { std::ofstream(blocker) << "a file where the survey folder would be made"; };
    block();
    TOptionSettings& options = controller->GetSettingsManager().GetOptionSettings();
    options.SetSurveyDataDirectory((blocker / "Surveys").string());
    options.SetSurveyName("KT");
    TSurveyData& survey = controller->GetSurveyData();
    // Each failure is followed by a view refresh: served until it ran.
    const auto failedSave = [&] {
        const std::size_t before = calls.Size();
        survey.RequestSurveySave();
        return ServeUntilCalls(before + 1);
    };

    dialogs.Press(qvp::answer::Ok);
    for (int station = 0; station < 3; ++station) ASSERT_TRUE(failedSave()) << station;
    EXPECT_EQ(CallsUpToMarker(), (std::vector<std::string>{"refresh", "refresh", "refresh"}));
    ASSERT_EQ(dialogs.AskedCount(), 1u);
    const auto told = dialogs.Asked()[0];
    EXPECT_EQ(told.Caption, TSurveyData::MessageCaption);
    EXPECT_EQ(told.Thread, std::this_thread::get_id());
    EXPECT_NE(told.Text.find("could not be saved"), std::string::npos) << told.Text;
    EXPECT_NE(told.Text.find("Cannot create the folder " + (blocker / "Surveys").string()), std::string::npos)
        << told.Text;
    EXPECT_EQ(caption->Text().rfind("ERROR: Cannot create the folder", 0), 0u) << caption->Text();

    // Room again: the next save writes the file and says nothing.
    fs::remove(blocker);
    survey.RequestSurveySave();
    survey.WaitForSaves();
    EXPECT_TRUE(fs::exists(options.SurveyFilePath()));
    EXPECT_EQ(CallsUpToMarker(), std::vector<std::string>{});
    EXPECT_EQ(dialogs.AskedCount(), 1u);

    // Failing anew is a new failure, told once more.
    fs::remove_all(blocker);
    block();
    dialogs.Press(qvp::answer::Ok);
    for (int station = 0; station < 2; ++station) ASSERT_TRUE(failedSave()) << station;
    EXPECT_EQ(CallsUpToMarker(), (std::vector<std::string>{"refresh", "refresh"}));
    EXPECT_EQ(dialogs.AskedCount(), 2u);
    EXPECT_EQ(dialogs.UnusedAnswers(), 0u);
}

// A file this program loaded or saved earlier is replaced without a question
// only while the survey data holds all of it: once the data is cleared and
// another file's stations are taken, choosing the earlier file asks first.
TEST_F(MainPresenter, SavingOverAnEarlierFileTheDataNoLongerHoldsAsksFirst)
{
    sdtest::TOpenSurvey first, second;
    first.AddRawStations();
    second.doc.AddRawStation(sdtest::Packet(7), 60, 700.0);
    const fs::path surveys = folder.Path() / "Files";
    const fs::path earlier = surveys / "earlier.qvd", other = surveys / "other.qvd";
    ASSERT_TRUE(first.doc.SaveToFile(earlier.string()));
    ASSERT_TRUE(second.doc.SaveToFile(other.string()));
    ASSERT_TRUE(controller->LoadFile(earlier.string()));
    // Held whole: saved back with no question.
    dialogs.Choose(earlier.string());
    EXPECT_TRUE(controller->SaveSurveyData());
    EXPECT_EQ(dialogs.AskedCount(), 1u);

    ASSERT_TRUE(controller->GetSurveyData().ClearAll());
    ASSERT_TRUE(controller->LoadFile(other.string()));
    const std::string earlierBytes = ReadFileBytes(earlier);
    const std::string question =
        earlier.string() +
        " already exists, and the survey data does not hold all of it. It would be replaced by \"Well 7\" (raw "
        "stations, settings; read from " +
        other.string() + ").\n\nDo you want to replace it?";
    dialogs.Choose(earlier.string());
    dialogs.Press(qvp::answer::No);
    EXPECT_FALSE(controller->SaveSurveyData());
    ASSERT_EQ(dialogs.AskedCount(), 3u);
    EXPECT_EQ(dialogs.Asked()[2].Text, question);
    EXPECT_EQ(ReadFileBytes(earlier), earlierBytes);
    EXPECT_EQ(caption->Text(), "Survey data not saved.");

    dialogs.Choose(earlier.string());
    dialogs.Press(qvp::answer::Yes);
    EXPECT_TRUE(controller->SaveSurveyData());
    ASSERT_EQ(dialogs.AskedCount(), 5u);
    EXPECT_EQ(dialogs.Asked()[4].Text, question);
    EXPECT_NE(ReadFileBytes(earlier), earlierBytes);
    EXPECT_EQ(dialogs.UnusedAnswers(), 0u);
}

// Data > Load Survey Data of a file whose raw stations the survey data holds
// already, all or some: the status line says how many were left out.
TEST_F(MainPresenter, ALoadSaysHowManyRawStationsItSkipped)
{
    sdtest::TOpenSurvey first, overlapping;
    first.AddRawStations();
    overlapping.doc.AddRawStation(sdtest::Packet(3, true), 180, 300.0);
    overlapping.doc.AddRawStation(sdtest::Packet(7), 420, 700.0);
    const fs::path files = folder.Path() / "Files";
    const std::string well = (files / "well.qvd").string(), other = (files / "other.qvd").string();
    ASSERT_TRUE(first.doc.SaveToFile(well));
    ASSERT_TRUE(overlapping.doc.SaveToFile(other));
    const struct {
        std::string path;
        int stations;
        const char* said;
    } loads[] = {
        {well, 3, "Data loaded."},
        {well, 3, "Data loaded. 3 raw stations already loaded were skipped."},
        {other, 4, "Data loaded. 1 raw station already loaded was skipped."},
    };
    for (const auto& load : loads) {
        SCOPED_TRACE(load.said);
        dialogs.Choose(load.path);
        controller->LoadSurveyData();
        CallsUpToMarker();
        EXPECT_EQ(caption->Text(), load.said);
        EXPECT_EQ(controller->GetSurveyData().GetRawStations()->GetCount(), load.stations);
    }
    EXPECT_NE(software.Text().find("Raw Stations Already Loaded: 3 Skipped"), std::string::npos);
    EXPECT_EQ(dialogs.UnusedAnswers(), 0u);
}

// A load takes the file's settings, its survey name among them: a name it
// changes is said in the status line and the software log, by the "Data"
// menu and by a file dropped on the window alike; a load that keeps the
// name, or gives a first one, says nothing of it.
TEST_F(MainPresenter, ALoadThatChangesTheSurveyNameSaysSo)
{
    const fs::path files = folder.Path() / "Files";
    const auto surveyFile = [&](const std::string& name, std::uint16_t station) {
        sdtest::TOpenSurvey survey;
        survey.settings.GetOptionSettings().SetSurveyName(name);
        survey.doc.AddRawStation(sdtest::Packet(station), 60 * station, 100.0 * station);
        const std::string path = (files / (name + ".qvd")).string();
        EXPECT_TRUE(survey.doc.SaveToFile(path));
        return path;
    };
    const std::string kt = surveyFile("KT", 1), well = surveyFile("Well 7", 2);
    TOptionSettings& options = controller->GetSettingsManager().GetOptionSettings();
    const std::string skipped = "Data loaded. 1 raw station already loaded was skipped.";
    const struct {
        const char* name;
        std::string liveName;
        std::string path;
        bool byMenu;
        std::string said;
        std::string logged;
    } loads[] = {
        {"a first name", "", kt, true, "Data loaded.", ""},
        {"another survey's file", "KT", well, true, "Data loaded. The survey name is now \"Well 7\" (was \"KT\").",
         "Survey Name Changed By Load: \"KT\" -> \"Well 7\" from " + well},
        {"the same name", "Well 7", well, true, skipped, ""},
        {"a file dropped", "Well 7", kt, false, "The survey name is now \"KT\" (was \"Well 7\").",
         "Survey Name Changed By Load: \"Well 7\" -> \"KT\" from " + kt},
        // A line that also skips says the new name alone: a narrow status line would cut the rest.
        {"another survey's file again", "KT", well, true,
         "Data loaded. The survey name is now \"Well 7\" (was \"KT\").",
         "Survey Name Changed By Load: \"KT\" -> \"Well 7\" from " + well},
    };
    std::size_t renames = 0;
    for (const auto& load : loads) {
        SCOPED_TRACE(load.name);
        options.SetSurveyName(load.liveName);
        if (load.byMenu) {
            dialogs.Choose(load.path);
            controller->LoadSurveyData();
        } else {
            EXPECT_TRUE(controller->LoadFile(load.path));
        }
        CallsUpToMarker();
        EXPECT_EQ(caption->Text(), load.said);
        EXPECT_EQ(options.GetSurveyName(), fs::path(load.path).stem().string());
        if (!load.logged.empty()) ++renames;
    }
    // The skipped stations of the last load are in the line's fuller wording.
    EXPECT_EQ(caption->Details().back(), skipped + " The survey name is now \"Well 7\" (was \"KT\").");
    // Each change once, in its own words.
    const std::string logged = software.Text();
    for (const auto& load : loads) {
        if (!load.logged.empty()) {
            EXPECT_NE(logged.find(load.logged), std::string::npos) << logged;
        }
    }
    std::size_t lines = 0;
    for (std::size_t at = logged.find("Survey Name Changed"); at != std::string::npos;
         at = logged.find("Survey Name Changed", at + 1))
        ++lines;
    EXPECT_EQ(lines, renames) << logged;
    EXPECT_EQ(dialogs.UnusedAnswers(), 0u);
}

// Data > Save Survey Data on a full disk says why; the file is as it was.
TEST_F(MainPresenter, ASaveOnAFullDiskSaysWhy)
{
    controller->GetSurveyData().AddRawStation(sdtest::Packet(1), 60, 100.0);
    const std::string path = (folder.Path() / "Well 7.qvd").string();
    controller->GetSurveyData().SetBeforeReplaceHook([] { throw std::system_error(ENOSPC, std::generic_category()); });
    dialogs.Choose(path);
    dialogs.Press(qvp::answer::Ok);
    EXPECT_FALSE(controller->SaveSurveyData());
    EXPECT_EQ(caption->Text(), "Survey data failed to save.");
    ASSERT_EQ(dialogs.AskedCount(), 2u);
    EXPECT_EQ(dialogs.Asked()[1].Text,
              "Cannot write " + path + ": No space left on device; the file is as it was before.");
    EXPECT_FALSE(fs::exists(path));
}

// A save to a place that takes no file says why; the program goes on.
TEST_F(MainPresenter, SaveWhereNoFileCanBeSaysWhy)
{
    const fs::path blocker = folder.Path() / "NotAFolder";
    std::ofstream(blocker) << "a file where a folder would have to be";
    const std::string path = (blocker / "Well 7.qvd").string();
    dialogs.Choose(path);
    dialogs.Press(qvp::answer::Ok);
    EXPECT_NO_THROW(controller->SaveSurveyData());
    EXPECT_EQ(caption->Text(), "Survey data failed to save.");
    ASSERT_EQ(dialogs.AskedCount(), 2u);
    EXPECT_EQ(dialogs.Asked()[1].Caption, TSurveyData::MessageCaption);
    EXPECT_NE(dialogs.Asked()[1].Text.find(blocker.string()), std::string::npos) << dialogs.Asked()[1].Text;
    EXPECT_FALSE(controller->IsFinished());
}

// The save offered before a new survey goes through Data > Save's questions:
// every other source named, No the default, nothing written on No; a save
// that goes through is in the software log.
TEST_F(MainPresenter, TheSaveBeforeANewSurveyAsksAsDataSaveDoesAndIsLogged)
{
    sdtest::TOpenSurvey kt, well;
    kt.settings.GetOptionSettings().SetSurveyName("KT");
    kt.AddRawStations();
    well.doc.AddRawStation(sdtest::Packet(7), 60, 700.0);
    const fs::path surveys = folder.Path() / "Files";
    const fs::path ktFile = surveys / "KT.qvd", wellFile = surveys / "Well 7.qvd";
    ASSERT_TRUE(kt.doc.SaveToFile(ktFile.string()));
    ASSERT_TRUE(well.doc.SaveToFile(wellFile.string()));
    ASSERT_TRUE(controller->LoadFile(ktFile.string()));
    ASSERT_TRUE(controller->LoadFile(wellFile.string()));
    controller->GetSettingsManager().GetOptionSettings().SetSurveyName("Next");
    const std::string wellBytes = ReadFileBytes(wellFile);

    dialogs.Press(qvp::answer::Yes);  // save them before the new survey starts
    dialogs.Choose(wellFile.string());
    dialogs.Press(qvp::answer::No);
    EXPECT_FALSE(controller->MayStartSurvey());
    ASSERT_EQ(dialogs.AskedCount(), 3u);
    const TScriptedDialogs::TAsked question = dialogs.Asked()[2];
    EXPECT_NE(question.Text.find("\"KT\" (raw stations; read from " + ktFile.string() + ")"), std::string::npos)
        << question.Text;
    EXPECT_NE(question.Text.find("would be saved into " + wellFile.string()), std::string::npos) << question.Text;
    EXPECT_EQ(question.Flags & qvp::mb::DefaultButton2, qvp::mb::DefaultButton2) << "No the default";
    EXPECT_EQ(ReadFileBytes(wellFile), wellBytes);

    dialogs.Press(qvp::answer::Yes);
    dialogs.Choose(wellFile.string());
    dialogs.Press(qvp::answer::Yes);
    dialogs.Press(qvp::answer::Cancel);  // the clear question that follows
    EXPECT_FALSE(controller->MayStartSurvey());
    EXPECT_EQ(dialogs.AskedCount(), 7u);
    EXPECT_EQ(TJson::parse(ReadFileBytes(wellFile)).at("Raw Stations").size(), 4u);
    const std::vector<std::string> lines = InfoLines(software.Text());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Survey Data Saved: " + wellFile.string()), lines.end());
    EXPECT_EQ(dialogs.UnusedAnswers(), 0u);
}

// The download's clear removes what came from another survey's file, never
// the downloading survey's own time/depth entries: either answer leaves them
// for the download to match, and its file keeps them.
TEST_F(MainPresenter, TheClearBeforeADownloadKeepsTheSurveysOwnEntries)
{
    TOptionSettings& options = controller->GetSettingsManager().GetOptionSettings();
    options.SetSurveyDataDirectory((folder.Path() / "Surveys").string());
    options.SetSurveyName("M");
    TSurveyData& data = controller->GetSurveyData();
    ASSERT_TRUE(data.AddTimeDepthEntry(1000, 10, 500.0));
    ASSERT_TRUE(data.SaveToSurveyFile());
    const std::string own = options.SurveyFilePath();
    sdtest::TOpenSurvey check;
    check.settings.GetOptionSettings().SetSurveyName("Well C");
    check.AddRawStations();
    const std::string other = (folder.Path() / "Files" / "Well C.qvd").string();
    ASSERT_TRUE(check.doc.SaveToFile(other));

    for (const std::int32_t answer : {qvp::answer::No, qvp::answer::Yes}) {
        const bool kept = answer == qvp::answer::Yes;
        SCOPED_TRACE(kept ? "kept" : "removed");
        const std::size_t before = dialogs.AskedCount();
        const std::int32_t stations = data.GetRawStations()->GetCount();
        ASSERT_TRUE(controller->LoadFile(other));
        options.SetSurveyName("M");
        dialogs.Press(qvp::answer::No);  // not saved first
        dialogs.Press(answer);
        dialogs.Press(qvp::answer::Yes);  // to compute and save with Well C's settings
        EXPECT_TRUE(controller->MayStartSurvey(true));
        ASSERT_EQ(dialogs.AskedCount(), before + 3);
        const std::string question = dialogs.Asked()[before + 1].Text;
        EXPECT_EQ(dialogs.Asked()[before + 1].Flags & qvp::mb::DefaultButton2, qvp::mb::DefaultButton2)
            << "No the default";
        // The settings stay whatever the answer: not named among what 'No'
        // removes, but by the question after it.
        EXPECT_EQ(question.find("settings"), std::string::npos) << question;
        EXPECT_NE(dialogs.Asked().back().Text.find("\"Well C\" (settings; read from " + other + ")"), std::string::npos)
            << dialogs.Asked().back().Text;
        EXPECT_NE(question.find("\"Well C\" (raw stations; read from " + other + ")"), std::string::npos) << question;
        EXPECT_NE(question.find("'No' removes them before the download"), std::string::npos) << question;
        EXPECT_EQ(question.find("starts"), std::string::npos) << question;
        EXPECT_EQ(data.GetTimeDepthLog()->GetCount(), 1);
        EXPECT_FALSE(data.UseFullDataDump());
        EXPECT_EQ(data.GetRawStations()->GetCount(), kept ? stations + 3 : stations);

        // The download's reading, at the entry's depth, then its save.
        data.AddRawStation(sdtest::Packet(static_cast<std::uint16_t>(20 + stations)), 0, 500.0);
        std::string refusal;
        EXPECT_TRUE(data.SaveToSurveyFile(refusal)) << refusal;
        const TJson saved = TJson::parse(ReadFileBytes(own));
        EXPECT_EQ(saved.at("Memory Stations").size(), 1u);
        EXPECT_EQ(saved.at("Raw Stations").size(), static_cast<std::size_t>(data.GetRawStations()->GetCount()));
    }
    EXPECT_EQ(dialogs.UnusedAnswers(), 0u);
}

// The survey measured into its file, then another program put an older copy
// in its place (or removed it): nothing counts as changed since the last
// save, yet the stations are held only by this program. The next survey's
// start offers their save saying why, and its clear question says they are
// in no file and, at its default, neither clears nor carries them.
TEST_F(MainPresenter, ANewSurveyAfterAnotherProgramReplacedTheSurveysFileKeepsItsStationsAtTheDefaults)
{
    TOptionSettings& options = controller->GetSettingsManager().GetOptionSettings();
    options.SetSurveyDataDirectory((folder.Path() / "Surveys").string());
    TSurveyData& data = controller->GetSurveyData();
    for (const bool removed : {false, true}) {
        SCOPED_TRACE(removed ? "file removed" : "file replaced by an older copy");
        ASSERT_TRUE(data.ClearAll());
        options.SetSurveyName(removed ? "KT gone" : "KT");
        const std::string kt = options.SurveyFilePath();
        std::string refusal;
        data.AddRawStation(sdtest::Packet(1), 0, 100.0);
        ASSERT_TRUE(data.SaveToSurveyFile(refusal)) << refusal;
        const std::string older = ReadFileBytes(kt);
        data.AddRawStation(sdtest::Packet(2), 60, 200.0);
        data.AddRawStation(sdtest::Packet(3), 120, 300.0);
        ASSERT_TRUE(data.SaveToSurveyFile(refusal)) << refusal;
        ASSERT_TRUE(data.UnsavedParts().empty());
        if (removed) {
            fs::remove(kt);
        } else {
            WriteFileBytes(kt + ".other", older);
            fs::rename(kt + ".other", kt);
        }
        options.SetSurveyName("Next");

        const std::size_t before = dialogs.AskedCount();
        dialogs.Press(qvp::answer::No);      // not saved first
        dialogs.Press(qvp::answer::Cancel);  // the clear question
        EXPECT_FALSE(controller->MayStartSurvey());
        ASSERT_EQ(dialogs.AskedCount(), before + 2);
        const std::string why = removed
                                    ? kt + " is not there any more"
                                    : kt + " was changed by another program since this program last loaded or saved it";
        const TScriptedDialogs::TAsked save = dialogs.Asked()[before];
        EXPECT_NE(save.Text.find("may be in no survey file: " + why + ". Held only here: the raw stations."),
                  std::string::npos)
            << save.Text;
        const std::string held = removed ? "KT gone" : "KT";
        EXPECT_NE(save.Text.find("Save them as the survey \"" + held + "\" before the new survey starts?"),
                  std::string::npos)
            << save.Text;
        const TScriptedDialogs::TAsked clear = dialogs.Asked()[before + 1];
        EXPECT_NE(clear.Text.find("They may be in no survey file: " + why), std::string::npos) << clear.Text;
        EXPECT_EQ(clear.Flags & qvp::mb::DefaultButtonMask, qvp::mb::DefaultButton3) << "Cancel the default";
        EXPECT_EQ(data.GetRawStations()->GetCount(), 3);
    }
    EXPECT_EQ(dialogs.UnusedAnswers(), 0u);
}

// Data > Reprocess of the survey's own file replaces the data with that
// file's stations computed again: they are the file's own, so neither the
// download's keep question nor the new survey's clear takes them for
// another source's, and the survey's next save goes into its file unasked.
TEST_F(MainPresenter, AReprocessOfTheSurveysOwnFileKeepsItsStationsAsTheFilesOwn)
{
    TSettingsManager& settings = controller->GetSettingsManager();
    TOptionSettings& options = settings.GetOptionSettings();
    options.SetSurveyDataDirectory((folder.Path() / "Surveys").string());
    options.SetSurveyName("KT");
    ASSERT_TRUE(settings.GetSurveySettings().SetLatitude(52 * M_PI / 180));
    // A calibration, so that the reprocess can compute the stations again.
    fs::create_directories(folder.Path() / "Cal");
    std::ofstream(folder.Path() / "Cal" / "QV123.cal") << swmodel::CalibrationText();
    TCalItem item;
    ASSERT_TRUE(item.LoadFromFolder((folder.Path() / "Cal").string(), "QV123"));
    controller->GetTool().Calibration().Activate(item);
    TSurveyData& data = controller->GetSurveyData();
    std::string refusal;
    data.AddRawStation(sdtest::Packet(1), 0, 100.0);
    data.AddRawStation(sdtest::Packet(2), 60, 200.0);
    ASSERT_TRUE(data.SaveToSurveyFile(refusal)) << refusal;
    const std::string kt = options.SurveyFilePath();

    dialogs.Choose(kt);
    controller->ReprocessSurveyData();
    ASSERT_EQ(caption->Text(), "Data reprocessed.");
    ASSERT_EQ(data.GetRawStations()->GetCount(), 2);
    const std::size_t asked = dialogs.AskedCount();
    for (const bool download : {true, false}) EXPECT_TRUE(controller->MayStartSurvey(download));
    EXPECT_EQ(dialogs.AskedCount(), asked) << dialogs.Asked().back().Text;
    EXPECT_EQ(data.GetRawStations()->GetCount(), 2);
    data.AddRawStation(sdtest::Packet(3), 120, 300.0);
    EXPECT_TRUE(data.SaveToSurveyFile(refusal)) << refusal;
    EXPECT_EQ(TJson::parse(ReadFileBytes(kt)).at("Raw Stations").size(), 3u);
}

// Data > Save Survey Data into a file this program never read (another
// survey's, named in Survey Settings): the question names what the file
// holds and what would replace it, or that it cannot be read; No, the
// default, leaves the file as it was.
TEST_F(MainPresenter, SavingOverAFileNeverReadNamesWhatItHoldsAndWhatWouldReplaceIt)
{
    TOptionSettings& options = controller->GetSettingsManager().GetOptionSettings();
    options.SetSurveyDataDirectory((folder.Path() / "Surveys").string());
    options.SetSurveyName("KT");
    TSurveyData& data = controller->GetSurveyData();
    std::string refusal;
    for (std::uint16_t number = 1; number <= 3; ++number)
        data.AddRawStation(sdtest::Packet(number), 60 * number, 100.0 * number);
    ASSERT_TRUE(data.SaveToSurveyFile(refusal)) << refusal;
    sdtest::TOpenSurvey well;
    well.settings.GetOptionSettings().SetSurveyName("Well 7");
    well.doc.AddRawStation(sdtest::Packet(7), 60, 1000.0);
    const fs::path written = folder.Path() / "written by another program.qvd";
    ASSERT_TRUE(well.doc.SaveToFile(written.string()));
    struct TCase {
        const char* file;
        std::string bytes;
        std::string holds;
    };
    const std::vector<TCase> cases = {
        {"Well 7.qvd", ReadFileBytes(written),
         "It holds the survey \"Well 7\" (1 raw station, 0 time/depth entries), which this program did not read."},
        {"Broken.qvd", "{\"Raw Stations\": [", "It cannot be read as a survey file ("}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.file);
        // Written as another program writes it: this program never saw it.
        const fs::path file = folder.Path() / "Surveys" / c.file;
        WriteFileBytes(file, c.bytes);
        options.SetSurveyName(fs::path(c.file).stem().string());
        const std::size_t before = dialogs.AskedCount();
        dialogs.Choose(file.string());
        dialogs.Press(qvp::answer::No);
        EXPECT_FALSE(controller->SaveSurveyData(""));
        ASSERT_EQ(dialogs.AskedCount(), before + 2);
        const TScriptedDialogs::TAsked question = dialogs.Asked().back();
        EXPECT_NE(question.Text.find(file.string() + " already exists, and this program did not load or save it. "),
                  std::string::npos)
            << question.Text;
        EXPECT_NE(question.Text.find(c.holds), std::string::npos) << question.Text;
        EXPECT_NE(question.Text.find("Saving replaces it with the survey \"" + fs::path(c.file).stem().string() +
                                     "\" (3 raw stations, 0 time/depth entries)"),
                  std::string::npos)
            << question.Text;
        EXPECT_EQ(question.Flags & qvp::mb::DefaultButtonMask, qvp::mb::DefaultButton2) << "No the default";
        EXPECT_EQ(ReadFileBytes(file), c.bytes);
    }
    EXPECT_EQ(dialogs.UnusedAnswers(), 0u);
}

// The save offered before a new survey, made into the new survey's own file:
// what it holds is then that file's, and no clear question follows it.
TEST_F(MainPresenter, TheSaveBeforeANewSurveyIntoItsOwnFileLeavesNothingToClear)
{
    TOptionSettings& options = controller->GetSettingsManager().GetOptionSettings();
    options.SetSurveyDataDirectory((folder.Path() / "Surveys").string());
    sdtest::TOpenSurvey kt;
    kt.settings.GetOptionSettings().SetSurveyName("KT");
    kt.AddRawStations();
    const fs::path ktFile = folder.Path() / "Files" / "KT.qvd";
    ASSERT_TRUE(kt.doc.SaveToFile(ktFile.string()));
    ASSERT_TRUE(controller->LoadFile(ktFile.string()));
    TSurveyData& data = controller->GetSurveyData();
    data.AddRawStation(sdtest::Packet(9), 600, 900.0);
    options.SetSurveyName("Next");
    const std::string next = options.SurveyFilePath();

    dialogs.Press(qvp::answer::Yes);  // save them before the new survey starts
    dialogs.Choose(next);
    dialogs.Press(qvp::answer::Yes);  // all of them saved there, both sources named
    EXPECT_TRUE(controller->MayStartSurvey());
    EXPECT_EQ(dialogs.AskedCount(), 3u) << dialogs.Asked().back().Text;
    EXPECT_EQ(TJson::parse(ReadFileBytes(next)).at("Raw Stations").size(), 4u);
    EXPECT_EQ(data.GetRawStations()->GetCount(), 4);
    EXPECT_EQ(dialogs.UnusedAnswers(), 0u);
}

TEST(MainPresenterVersion, IsTheLetterVAndFourNumbers)
{
    const std::string text = TMainPresenter::GetVersionText();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text[0], 'v');
    int parts = 0;
    std::size_t at = 1;
    while (at <= text.size()) {
        std::size_t dot = text.find('.', at);
        if (dot == std::string::npos) dot = text.size();
        const std::string number = text.substr(at, dot - at);
        EXPECT_FALSE(number.empty()) << text;
        EXPECT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << text;
        ++parts;
        at = dot + 1;
    }
    EXPECT_EQ(parts, 4) << text;
}
