// The survey controls as queued actions on the tool thread, against the
// simulated tool over the fake USB device (manual clock) and a
// pseudo-terminal (scaled clock): a whole memory survey from start to
// download, the stop with its fall-back reset, the settings update and the
// refusals. The long operations open in recording windows; the operator's
// answers are scripted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/DataModels/RawStations.h"
#include "core/DataModels/TimeDepthLog.h"
#include "core/Settings/SurveySettings.h"
#include "core/SurveyLogs/SurveyLogs.h"
#include "tests/core/ToolThread/ToolThreadFixture.h"
#include "tests/sim/SyntheticStation.h"
#include "tests/sim/lib/SimCalibration.h"
#include "tests/support/RecordingLongProgressHost.h"

namespace {

using TQueueOperation = void (TQVToolActions::*)();

// Test fixture run once for each link kind. A test scripts the operator's answers, queues an
// action on the tool thread, waits for it, then checks four records: the progress lines, the
// recorded windows, the questions asked and what reached the simulated tool.
class SurveyActions : public ToolThreadBase, public ::testing::WithParamInterface<ELink> {
protected:
    std::unique_ptr<TRecordingLongProgressHost> windows;
    const qvsim::TSynthCalibration cal = qvsim::ExampleToolCalibration();

    void SetUp() override
    {
        windows = std::make_unique<TRecordingLongProgressHost>(h.progress.ui);
        Open(GetParam());
        link->sim.SetCalibrationRecord(cal.RecordBytes());
        qvsim::TSimDigest digest;
        // The digest carries the calibration's own serial number, so the tool and its calibration
        // record agree on which tool this is.
        digest.serial = cal.serial;
        link->sim.SetDigest(digest);
    }
    void TearDown() override
    {
        // The base is torn down before the recorder is destroyed, the reverse of SetUp, so the
        // recorder outlives whatever the base still shuts down.
        ToolThreadBase::TearDown();
        windows.reset();
    }

    // Queues with `queue` and returns once the action has run.
    void RunQueued(TQueueOperation queue)
    {
        (thread.get()->*queue)();
        // The empty job lines up behind the queued action, so when it has run the action is over
        // and its results can be checked without a wait.
        OnToolThread([] {});
    }
    // Compares whole lines: "Finished dumping data. 1 station already held." does not count as
    // "Finished dumping data."
    std::size_t Count(const std::string& line) const
    {
        const auto texts = h.ProgressTexts();
        return static_cast<std::size_t>(std::count(texts.begin(), texts.end(), line));
    }
    std::string LastLine() const
    {
        const auto texts = h.ProgressTexts();
        // No lines yet gives an empty string, so a comparison fails with a readable message
        // instead of calling back() on an empty vector.
        return texts.empty() ? std::string() : texts.back();
    }
    // These lines were shown, in this order, among others.
    void ExpectLinesInOrder(const std::vector<std::string>& wanted) const
    {
        const auto texts = h.ProgressTexts();
        auto at = texts.begin();
        for (const auto& line : wanted) {
            at = std::find(at, texts.end(), line);
            ASSERT_NE(at, texts.end()) << line;
            // Stepping past the match makes a line listed twice need two separate appearances, as
            // with the two "Survey stopped." lines after a reset.
            ++at;
        }
    }
    // Program and tool surveying, as after a start; nothing is sent.
    void Surveying(bool wireline)
    {
        OnToolThread([this, wireline] { h.tool.StartSurvey(wireline); });
        // The simulator is switched by hand to match, because the program's side was changed
        // without a command that would have told it.
        link->sim.SetTerminalMode(false);
    }
    // One memory measurement as the main window takes it, with the tool
    // storing its station when the rest time is over.
    void MemoryMeasurement()
    {
        ASSERT_TRUE(h.progress.ui.Run([this] { thread->StartMemoryMeasurement(); }));
        const std::int64_t start = h.tool.GetMeasurementStartTime();
        const auto rest = h.settings.GetSurveySettings().GetRestTime();
        // Counted before the simulator is given the station time, so the wait below sees the count
        // rise even if the station is stored at once.
        const std::size_t stored = StoredStations();
        // The station gets the end of the rest time as its timestamp: a start of 1700000000 with a
        // rest of 30 gives 1700000030. The later search matches on this time.
        link->sim.SetMemoryStationTimes({static_cast<std::uint32_t>(start + rest)});
        ASSERT_TRUE(WaitUntil([&] { return StoredStations() > stored; }));
        ASSERT_TRUE(h.progress.ui.Run([this] { thread->FinishMemoryMeasurement(); }));
        // Reached only when every assertion above held. A failed ASSERT leaves this helper but not
        // the test, so the caller checks the size of entries.
        entries.push_back(static_cast<std::int32_t>(start + rest));
    }
    // Gives 0 while the tool has no survey of this name, so the first measurement can wait for a
    // rise from 0 even though the survey does not exist yet.
    std::size_t StoredStations() const
    {
        const auto surveys = link->sim.Surveys();
        const auto survey = std::find_if(surveys.begin(), surveys.end(),
                                         [](const qvsim::TSimStoredSurvey& s) { return s.name == "North Pad 7"; });
        return survey == surveys.end() ? 0 : survey->stations.size();
    }

    // The tool holds one station with a result; the survey data its time/depth entry.
    void StoreOneStationAndItsEntry()
    {
        qvsim::TSimGyro stored;
        stored.station = 1;
        // The same time as the entry added below, so a download pairs the two and the station
        // counts as found.
        stored.timestamp = 1700000000u;
        stored.resultFlipCount = 4;
        link->sim.AddSurvey({"North Pad 7", {stored}});
        ASSERT_TRUE(h.survey.AddTimeDepthEntry(1700000000, 30, 250.0));
    }

    // Times of the finished measurements in the order taken. They serve as keys to look the memory
    // stations up again after the download.
    std::vector<std::int32_t> entries;
};

// Each test appears twice, with the suffix Pty or Usb, so a failure names the link it happened on.
INSTANTIATE_TEST_SUITE_P(Links, SurveyActions, ::testing::Values(ELink::Pty, ELink::Usb),
                         [](const auto& info) { return info.param == ELink::Pty ? "Pty" : "Usb"; });

}  // namespace

// Each stage relies on the one before: the start makes measurements possible, the measurements
// leave entries and stored stations, the stop frees the tool for the download, and the download
// joins the two sets.
TEST_P(SurveyActions, AWholeMemorySurveyFromStartToDownload)
{
    RunQueued(&TQVToolActions::QueueStartMemorySurvey);
    ASSERT_EQ(LastLine(), "Memory Survey started. Ready to take measurements.");
    ASSERT_TRUE(h.tool.IsMemorySurvey());
    ASSERT_FALSE(link->sim.IsTerminalMode());

    // Measurements further apart than the search window, so each entry finds its own station.
    h.settings.GetSurveySettings().SetSearchWindow(10, 10);
    MemoryMeasurement();
    qvp::Clock().SleepMs(30000);
    MemoryMeasurement();
    // Catches a measurement that gave up early; without it the loop at the end would index past
    // the entries.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(h.survey.GetTimeDepthLog()->GetCount(), 2);

    // The answer is set before the action is queued, because the question comes up while the
    // action runs and nobody is there to press a button.
    h.progress.dialogs.Press(qvp::answer::Yes);
    RunQueued(&TQVToolActions::QueueStopSurvey);
    EXPECT_EQ(LastLine(), "Survey stopped.");
    EXPECT_EQ(Count("Survey stopped."), 2u) << "the sequence's line and the action's";
    EXPECT_TRUE(h.tool.IsIdle());
    EXPECT_TRUE(link->sim.IsTerminalMode());
    ExpectLinesInOrder({"Waiting for tool to reset.", "Waiting: 4 seconds.", "Waiting: 1 second.", "Survey stopped."});

    RunQueued(&TQVToolActions::QueueDownloadSurveyData);
    EXPECT_EQ(LastLine(), "Finished dumping data.");
    const auto shown = windows->Shown();
    // Only the start and the download opened a window; the stop reported through progress lines
    // alone.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].Caption, "Start Survey");
    EXPECT_EQ(shown[1].Caption, "Download Data");
    EXPECT_TRUE(shown[1].OnUiThread);
    ASSERT_GE(shown[1].Entries.size(), 2u);
    // The outcome is the last entry but one. In these tests it begins with S after a success and F
    // after a failure. The size check above keeps the unsigned subtraction from wrapping.
    EXPECT_EQ(shown[1].Entries[shown[1].Entries.size() - 2], "SData downloaded.");

    // One station per entry, at the depth the entry was taken at.
    ASSERT_EQ(h.survey.GetRawStations()->GetCount(), 2);
    // Same order as entries: the first measurement belongs to 100.0 and the second to 110.0, so
    // swapped stations would show up as swapped depths.
    const double depths[] = {100.0, 110.0};
    for (std::size_t i = 0; i < 2; ++i) {
        TMemoryStation entry;
        ASSERT_TRUE(h.survey.GetMemoryStation(entries[i], entry));
        EXPECT_EQ(entry.GetSearchState(), TMemoryStation::FoundOne) << i;
        ASSERT_EQ(entry.GetFoundStations().size(), 1u);
        TRawStation raw;
        ASSERT_TRUE(h.survey.GetRawStations()->GetStation(entry.GetFoundStations()[0], raw));
        EXPECT_DOUBLE_EQ(raw.GetDepth(), depths[i]) << i;
    }
    EXPECT_EQ(h.survey.GetSurveyLogs()->GetActiveStationCount(), 2);
    EXPECT_EQ(h.StationsInFile(), 2);
}

// The nearest entry lies 20000 seconds, over five and a half hours, from the station. The transfer
// itself succeeds, so the window reports success and only the status line tells that nothing
// matched.
TEST_P(SurveyActions, ADownloadThatFindsNoEntryKeepsItsCountInTheStatusLine)
{
    qvsim::TSimGyro far;
    far.station = 1;
    far.timestamp = 1700000000u;
    link->sim.AddSurvey({"North Pad 7", {far}});
    // Hours away from the one stored station: no entry's search finds it.
    for (const std::int32_t t : {1700020000, 1700030000, 1700040000})
        ASSERT_TRUE(h.survey.AddTimeDepthEntry(t, 30, 100.0));

    RunQueued(&TQVToolActions::QueueDownloadSurveyData);

    EXPECT_EQ(LastLine(), "Finished dumping data. 0 of 3 entries found.");
    const auto shown = windows->Shown();
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_GE(shown[0].Entries.size(), 2u);
    EXPECT_EQ(shown[0].Entries[shown[0].Entries.size() - 2], "SData downloaded.");
    EXPECT_EQ(h.survey.GetRawStations()->GetCount(), 0);
}

TEST_P(SurveyActions, AStopOnlyTheResetAnswersStillStopsTheSurvey)
{
    Surveying(false);
    // Only the first stop command goes unanswered, which leads the action into its reset; the
    // reset is answered, so the survey still ends as stopped.
    link->sim.IgnoreNextSurveyStops(1);
    h.progress.dialogs.Press(qvp::answer::Yes);
    RunQueued(&TQVToolActions::QueueStopSurvey);
    ExpectLinesInOrder({"Waiting for tool to reset.", "No response from tool. Trying to reset.", "Survey stopped.",
                        "Survey stopped."});
    EXPECT_EQ(Count("Survey stopped."), 2u);
    EXPECT_TRUE(h.tool.IsIdle());
    EXPECT_TRUE(link->sim.IsTerminalMode());
    const auto commands = link->sim.Commands();
    // The reset must be the last command sent: nothing follows once it has been answered.
    EXPECT_EQ(commands.back(), "terminal r");
}

TEST_P(SurveyActions, AToolThatAnswersNeitherStopNorResetIsIdleOnTheProgramSide)
{
    Surveying(true);
    // The tool stays mute for the rest of the test, so the stop and the reset both run out of
    // time.
    link->sim.SetSilent(true);
    h.progress.dialogs.Press(qvp::answer::Yes);
    RunQueued(&TQVToolActions::QueueStopSurvey);
    ExpectLinesInOrder({"No response from tool. Trying to reset.",
                        "No response on resetting tool. Check communication.", "Could not stop survey."});
    EXPECT_EQ(LastLine(), "Could not stop survey.");
    EXPECT_EQ(Count("Survey stopped."), 0u);
    // Kept as designed: the program ended its survey before the tool answered.
    EXPECT_TRUE(h.tool.IsIdle());
    // Neither waiting state may survive the failure, or the program would go on expecting an
    // answer that never comes.
    EXPECT_FALSE(h.tool.IsAwaitingPacket());
    EXPECT_FALSE(h.tool.IsWaitingForStopSurvey());
}

TEST_P(SurveyActions, DecliningTheStopOrTheUpdateSendsNothing)
{
    Surveying(false);
    // Bytes sent so far. One comparison after both refusals covers them together, since a byte
    // sent by either would raise the count.
    const std::size_t before = link->HostBytes().size();
    h.progress.dialogs.Press(qvp::answer::No);
    RunQueued(&TQVToolActions::QueueStopSurvey);
    EXPECT_EQ(LastLine(), "Survey stop cancelled.");
    h.progress.dialogs.Press(qvp::answer::No);
    RunQueued(&TQVToolActions::QueueUpdateSurveySettings);
    EXPECT_EQ(LastLine(), "Survey parameters not updated.");
    EXPECT_EQ(link->HostBytes().size(), before);
    EXPECT_TRUE(h.tool.IsMemorySurvey());
    const auto asked = h.progress.dialogs.Asked();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].Caption, "Stop Survey?");
    EXPECT_EQ(asked[0].Text,
              "Are you sure you want to stop the currently running survey?\r\n\r\n"
              "Click 'Yes' to stop the survey or 'No' to continue it.");
    EXPECT_EQ(asked[0].Flags, 36);
    EXPECT_EQ(asked[1].Caption, "Update survey settings?");
    EXPECT_EQ(asked[1].Text, "Are you sure you want to update the survey parameters you are using?");
    EXPECT_EQ(asked[1].Flags, 36);
}

TEST_P(SurveyActions, AnAcceptedUpdateSendsTheSettingsAndReadsThemBack)
{
    Surveying(false);
    h.settings.GetSurveySettings().GetMeasurementSettings().SetFlipCount(6);
    h.progress.dialogs.Press(qvp::answer::Yes);
    RunQueued(&TQVToolActions::QueueUpdateSurveySettings);
    ExpectLinesInOrder({"Updating survey settings used by tool.", "Settings updated."});
    // Read from the simulator, so the 6 must have crossed the link and not merely sit in the
    // program's own settings.
    EXPECT_EQ(link->sim.SurveySettings().flipCount, 6);
    const auto commands = link->sim.Commands();
    EXPECT_EQ(commands.back(), "survey e");
}

TEST_P(SurveyActions, EachRefusalIsOneLineAndSendsNothing)
{
    // One refusal: the state to put the program in, the action to queue, and the single line it
    // must answer with.
    struct TCase {
        const char* name;
        std::function<void()> state;
        TQueueOperation queue;
        const char* line;
    };
    const std::vector<TCase> cases = {
        {"start during a memory survey", [this] { h.tool.StartSurvey(false); }, &TQVToolActions::QueueStartMemorySurvey,
         "Survey has already been started. Stop survey to restart."},
        {"stop during a measurement",
         [this] {
             h.tool.StartSurvey(true);
             // A long measurement, so it is still running when the queued action looks at the
             // state.
             h.tool.StartWirelineMeasurement(LongMeasurementSeconds);
         },
         &TQVToolActions::QueueStopSurvey, "Finish measurement before stopping survey."},
        {"stop while idle", [] {}, &TQVToolActions::QueueStopSurvey, "A survey must be running to stop it."},
        {"download during a memory survey", [this] { h.tool.StartSurvey(false); },
         &TQVToolActions::QueueDownloadSurveyData, "Finish survey before dumping data from tool."},
        {"download during a wireline survey", [this] { h.tool.StartSurvey(true); },
         &TQVToolActions::QueueDownloadSurveyData, "Finish survey before dumping data from tool."},
        {"update while idle", [] {}, &TQVToolActions::QueueUpdateSurveySettings,
         "Survey settings can only be updated after survey starts."},
        {"update during a measurement",
         [this] {
             h.tool.StartSurvey(true);
             h.tool.StartWirelineMeasurement(LongMeasurementSeconds);
         },
         &TQVToolActions::QueueUpdateSurveySettings, "Survey settings can't be updated during a measurement."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        OnToolThread([this, &c] {
            // Clears what the previous case left, so the cases do not depend on their order. The
            // qualified name calls this class's own Reset directly, bypassing any override.
            h.tool.TQVState::Reset();
            c.state();
        });
        // Both counts are taken after the state is set, so only what the action itself sends or
        // shows is measured.
        const std::size_t bytes = link->HostBytes().size();
        const std::size_t lines = h.ProgressTexts().size();
        RunQueued(c.queue);
        const auto texts = h.ProgressTexts();
        ASSERT_EQ(texts.size(), lines + 1);
        EXPECT_EQ(texts.back(), c.line);
        EXPECT_EQ(link->HostBytes().size(), bytes);
    }
    // Checked once for all cases: a refusal comes before any window is opened or question asked.
    EXPECT_TRUE(windows->Shown().empty());
    EXPECT_TRUE(h.progress.dialogs.Asked().empty());
    // The last case leaves a measurement running; this returns the state to idle before the
    // fixture is torn down.
    OnToolThread([this] { h.tool.TQVState::Reset(); });
}

TEST_P(SurveyActions, AWirelineStartSaysSoAndAFailedStartSaysItCouldNot)
{
    qvsim::TSimPacketFault silent;
    silent.silent = true;
    // With the digest unanswered the start cannot complete. Clearing the fault afterwards lets the
    // same action succeed on the second try.
    link->sim.SetFault(qvsim::ESimPacket::Digest, silent);
    RunQueued(&TQVToolActions::QueueStartWirelineSurvey);
    EXPECT_EQ(LastLine(), "Could not start survey.");
    // Needed for the second start too: a survey still marked as running would have it refused.
    EXPECT_TRUE(h.tool.IsIdle());
    link->sim.ClearFaults();

    RunQueued(&TQVToolActions::QueueStartWirelineSurvey);
    EXPECT_EQ(LastLine(), "Wireline Survey started. Ready to take measurements.");
    EXPECT_TRUE(h.tool.IsWirelineSurvey());
    const auto shown = windows->Shown();
    ASSERT_EQ(shown.size(), 2u);
    ASSERT_GE(shown[0].Entries.size(), 2u);
    EXPECT_EQ(shown[0].Entries[shown[0].Entries.size() - 2], "FSurvey not started.");
    EXPECT_EQ(shown[1].CloseRequests, 1) << "a successful start closes its window by itself";
}

// The download's save into the survey file fails (a folder stands where the
// file goes): its window ends with "Could not download data.", and the
// status line the operator reads once it is gone must not read as done.
TEST_P(SurveyActions, ADownloadWhoseSaveFailedIsNotFinishedInTheStatusLine)
{
    StoreOneStationAndItsEntry();
    // A directory at the file's own path makes the save fail while the download from the tool
    // still works.
    std::filesystem::create_directories(h.SurveyFile());

    RunQueued(&TQVToolActions::QueueDownloadSurveyData);

    const auto shown = windows->Shown();
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_GE(shown[0].Entries.size(), 2u);
    EXPECT_EQ(shown[0].Entries[shown[0].Entries.size() - 2], "FCould not download data.");
    EXPECT_EQ(h.survey.GetRawStations()->GetCount(), 1) << "held, not saved";
    // Tests the beginning of the line, so the variants with a count or a note after "Finished
    // dumping data." are ruled out as well.
    EXPECT_EQ(LastLine().rfind("Finished dumping data.", 0), std::string::npos) << LastLine();
}

// Download Data twice over the same stored survey: the second finds its one
// reading held already, adds nothing, and the status line says so once the
// window is gone.
TEST_P(SurveyActions, ASecondDownloadSaysInTheStatusLineThatItsReadingWasHeld)
{
    StoreOneStationAndItsEntry();

    RunQueued(&TQVToolActions::QueueDownloadSurveyData);
    EXPECT_EQ(LastLine(), "Finished dumping data.");
    RunQueued(&TQVToolActions::QueueDownloadSurveyData);
    EXPECT_EQ(LastLine(), "Finished dumping data. 1 station already held.");

    const auto shown = windows->Shown();
    ASSERT_EQ(shown.size(), 2u);
    ASSERT_GE(shown[1].Entries.size(), 2u);
    EXPECT_EQ(shown[1].Entries[shown[1].Entries.size() - 2], "SData downloaded.");
    // Still one after two downloads: the repeated reading is recognised, not added again, in
    // memory, in the logs and in the file.
    EXPECT_EQ(h.survey.GetRawStations()->GetCount(), 1);
    EXPECT_EQ(h.survey.GetSurveyLogs()->GetActiveStationCount(), 1);
    EXPECT_EQ(h.StationsInFile(), 1);
}
