// The tool thread end to end: its loop against the simulated tool, over the
// fake USB device on the manual clock and over a pseudo-terminal on a scaled
// clock; memory measurements and the idle wait on a gated clock that parks
// the loop.
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/Commands/SurveyCommands.h"
#include "core/Connections/Communicator.h"
#include "core/Connections/ConnectionState.h"
#include "core/DataModels/MemoryStation.h"
#include "core/DataModels/RawStations.h"
#include "core/DataModels/SurveyFileError.h"
#include "core/DataModels/TimeDepthLog.h"
#include "core/MainServices/IMainDialogs.h"
#include "core/Settings/MeasurementSettings.h"
#include "core/Settings/OptionSettings.h"
#include "core/Settings/SurveySettings.h"
#include "core/Settings/TestingSettings.h"
#include "core/ToolThread/QVToolThread.h"
#include "platform/Clock.h"
#include "platform/MessageBoxCodes.h"
#include "tests/core/ToolThread/ToolHarness.h"
#include "tests/core/ToolThread/ToolThreadFixture.h"
#include "tests/sim/lib/SimPackets.h"
#include "tests/support/GatedClock.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/WireBytes.h"

namespace fs = std::filesystem;

namespace {

// An intermediate packet after 2 of the measurement's 3 flips, then the final one.
class TTwoOfThreeFlips : public qvsim::ISimGyroSource {
public:
    // The flip index is ignored, so the answer depends on `final` alone: type 'n' with 2 flips, or
    // 'N' with 3. A simulated measurement of two flips therefore gives one packet of each type,
    // which is what the wireline test counts on.
    qvsim::TSimGyro Flip(const qvsim::TSimMeasurement& m, int, bool final) override
    {
        qvsim::TSimGyro g;
        g.type = final ? 'N' : 'n';
        g.station = m.station;
        g.timestamp = m.startTime;
        g.flipCount = final ? 3 : 2;
        g.resultFlipCount = g.flipCount;
        return g;
    }
};

class ToolThread : public ToolThreadBase, public ::testing::WithParamInterface<ELink> {
protected:
    // Opens the link named by the test's parameter, so each TEST_P of this class runs once over
    // the fake USB device and once over the pseudo-terminal.
    void SetUp() override { Open(GetParam()); }
};

TEST_P(ToolThread, AWirelineMeasurementBecomesStationsOfTheSavedSurvey)
{
    link->sim.SetTerminalMode(false);
    link->sim.SetGyroSource(std::make_shared<TTwoOfThreeFlips>());
    // Two flips make two packets, which the source above labels as 2 of 3 flips and then 3 of 3.
    // Both become stations, so the counts below are all two.
    link->sim.SetMeasurement(2, 2000);

    StartMeasurement(LongMeasurementSeconds);
    ASSERT_TRUE(WaitUntil([&] { return h.beeps.Beeps().size() == 2; }));

    EXPECT_EQ(h.survey.GetRawStations()->GetCount(), 2);
    EXPECT_EQ(h.StationsInFile(), 2);
    // The final packet's own number: the simulator's first station.
    EXPECT_EQ(h.tool.GetLastStationNumber(), 1);
    EXPECT_TRUE(h.tool.IsSurveying());
    EXPECT_TRUE(h.tool.IsWirelineSurvey());
    // Two packets but one depth step: the depth moves once for the measurement, not once for each
    // station. The step runs on the user-interface thread although the packets are read on the
    // tool thread.
    ASSERT_EQ(h.depth.Steps().size(), 1u);
    EXPECT_EQ(h.depth.Steps()[0], h.progress.ui.ThreadId());
    // The intermediate and the final packet sound the same beep, so the count of beeps is also the
    // count of packets taken. That is why the wait above uses it.
    EXPECT_EQ(h.beeps.Beeps(), (std::vector<std::pair<int, int>>{{432, 500}, {432, 500}}));
    // One refresh per action run (connect, start) and one per packet.
    EXPECT_EQ(h.CountEvents(IMainPresenter::EventRefreshViews), 4u);
    const auto texts = h.ProgressTexts();
    // Each search starts where the previous one ended. This checks the order of the three lines
    // and still allows other progress lines between them.
    const auto added = std::find(texts.begin(), texts.end(), "Data processed. Station added.");
    ASSERT_NE(added, texts.end());
    const auto finished = std::find(added, texts.end(), "Finished processing gyro data.");
    ASSERT_NE(finished, texts.end());
    EXPECT_NE(std::find(finished, texts.end(), "Measurement stopped."), texts.end());
    // The packets are binary data for the program, so none of their bytes may turn up as text in
    // the terminal window.
    EXPECT_TRUE(terminal.Text().empty());
}

TEST_P(ToolThread, TextTheToolSendsWhileIdleReachesTheTerminal)
{
    // Switched by an action and waited for, so the link is already reading text when the simulator
    // sends its line below.
    OnToolThread([this] { Link().SetReadAscii(); });
    // The literal is split after the degree sign because a hex escape takes in all hex digits that
    // follow it, and 'C' is one. Written as one literal, "\xB0C" would be a single escape too
    // large for a char.
    const std::string text = "Temp 25\xB0" "C\r\n>[000]";
    link->sim.Output().Send(text);

    // The text may arrive in several pieces. The wait is for its length, and the whole is compared
    // afterwards, so bytes that were lost, changed or repeated show up in the comparison.
    ASSERT_TRUE(WaitUntil([&] { return terminal.Text().size() >= text.size(); }));
    EXPECT_EQ(terminal.Text(), text);
    for (const auto& id : terminal.Threads()) EXPECT_EQ(id, h.progress.ui.ThreadId());
    EXPECT_EQ(h.survey.GetRawStations()->GetCount(), 0);
}

TEST_P(ToolThread, TextDuringAMeasurementIsReadAsPacketsNotShown)
{
    link->sim.SetTerminalMode(false);
    // The flips are made so long that the simulator sends no packet of its own during the test.
    // The text below is then all that the reading loop gets.
    link->sim.SetMeasurement(3, 1000000000);
    StartMeasurement(LongMeasurementSeconds);
    link->sim.Output().Send(std::string("Tool ready\r\n"));

    ASSERT_TRUE(WaitUntil([&] { return h.ProgressHas("Could not update gyro data. Check communication."); }));
    EXPECT_TRUE(terminal.Text().empty());
    // Bytes that make no packet are reported but don't end the measurement. No station was taken
    // from them, so no beep sounds either.
    EXPECT_TRUE(h.tool.IsMeasuring());
    EXPECT_TRUE(h.beeps.Beeps().empty());
}

INSTANTIATE_TEST_SUITE_P(Links, ToolThread, ::testing::Values(ELink::Usb, ELink::Pty));

// Tests run over the USB link alone. The silent-tool test below also reads the fake device's list
// of writes with their tick times, which it reaches through link->served->usb.
class ToolThreadUsb : public ToolThreadBase {
protected:
    void SetUp() override { Open(ELink::Usb); }
};

TEST_F(ToolThreadUsb, ASaveThatThrowsIsReportedAndTheLoopGoesOn)
{
    link->sim.SetTerminalMode(false);
    // The packet comes from the test alone.
    link->sim.SetMeasurement(3, 1000000000);
    // The hook runs before the new file takes the old one's place, so throwing here leaves the old
    // file untouched. The text thrown is not the text reported: the progress line names the survey
    // file and says that it is as it was before.
    h.survey.SetBeforeReplaceHook([] { throw ESurveyFileError("Disk Full: North Pad 7.qvd"); });
    StartMeasurement(LongMeasurementSeconds);
    // Taken after the measurement has been started, as the base line from which the packet's own
    // refresh is recognised.
    const std::size_t refreshes = h.CountEvents(IMainPresenter::EventRefreshViews);
    link->sim.Output().Send(qvsim::GyroPacket(Intermediate(4)));

    const std::string failure = "Cannot write " + h.SurveyFile() + "; the file is as it was before.";
    ASSERT_TRUE(WaitUntil([&] { return h.ProgressHas("ERROR: " + failure); }));
    // The views are refreshed even though the save failed, because the station itself is in the
    // survey and has to be shown.
    ASSERT_TRUE(WaitUntil([&] { return h.CountEvents(IMainPresenter::EventRefreshViews) > refreshes; }));
    // The station was taken (its beep sounds) and only its file failed; the
    // measurement keeps its time-out.
    EXPECT_EQ(h.survey.GetRawStations()->GetCount(), 1);
    EXPECT_TRUE(h.tool.IsWirelineMeasurementRunning());
    EXPECT_EQ(h.tool.GetMeasurementDuration(), LongMeasurementSeconds);
    EXPECT_EQ(h.beeps.Beeps().size(), 1u);

    // A plain bool is enough: OnToolThread returns after the action has run, so the test reads it
    // when the tool thread is done with it. An action that runs at all shows that the exception
    // didn't end the loop.
    bool ran = false;
    OnToolThread([&] { ran = true; });
    EXPECT_TRUE(ran);
    // The survey is still on, and closing during a survey asks whether to reset the tool. The
    // answer has to be scripted before the thread is destroyed in the next step.
    h.progress.dialogs.Press(qvp::answer::No);
    thread.reset();
    EXPECT_NE(h.log.Text().find("Exception In Measurement Data: " + failure), std::string::npos);
}

TEST_F(ToolThreadUsb, PacketsAreReadWhileASaveRunsAndTheSavesTheyAskForBecomeOne)
{
    link->sim.SetTerminalMode(false);
    link->sim.SetMeasurement(3, 1000000000);
    // The first save holds before its file goes in place until the test lets it go.
    std::promise<void> release;
    // A shared future, because the hook runs for each save. The second save waits on it as well,
    // but by then it is ready and the wait returns at once.
    const std::shared_future<void> released = release.get_future().share();
    std::atomic<int> saves{0};
    h.survey.SetBeforeReplaceHook([&saves, released] {
        ++saves;
        released.wait();
    });
    // Lets the held save go on every way out of the test, including an ASSERT that returns early;
    // otherwise the save would wait for good. `done` keeps the promise from being set twice, which
    // would throw, and from the destructor that would end the program.
    struct TRelease {
        std::promise<void>& release;
        bool done = false;
        void Now()
        {
            if (!done) release.set_value();
            done = true;
        }
        ~TRelease() { Now(); }
    } letGo{release};
    StartMeasurement(LongMeasurementSeconds);

    link->sim.Output().Send(qvsim::GyroPacket(Intermediate(4)));
    // From here on the first save sits in the hook, so whatever the loop does next it does while a
    // save is running.
    ASSERT_TRUE(WaitUntil([&] { return saves.load() == 1; }));
    for (const std::uint16_t station : {5, 6}) {
        link->sim.Output().Send(qvsim::GyroPacket(Intermediate(station)));
        // Station 4 is already in the survey, so station 5 makes the count 2 and station 6 makes
        // it 3, hence station - 3. Reaching these counts shows that reading doesn't wait for the
        // save.
        ASSERT_TRUE(WaitUntil([&] { return h.survey.GetRawStations()->GetCount() == station - 3; }));
    }
    // Back in its loop, both stations handed on, while the first save still waits.
    OnToolThread([] {});
    EXPECT_EQ(saves.load(), 1);

    letGo.Now();
    // Three packets asked for three saves, but two were made: the one held in the hook, and one
    // more for stations 5 and 6 together. The file still ends up with all three stations.
    EXPECT_EQ(h.StationsInFile(), 3);
    // The two requests made meanwhile were saved once, with both stations.
    EXPECT_EQ(saves.load(), 2);
    // The hook holds a reference to the local `saves`, which ends with this test body while the
    // harness lives on. It is removed before that reference dangles.
    h.survey.SetBeforeReplaceHook(nullptr);
}

TEST_F(ToolThreadUsb, AnActionThatThrowsIsReportedPoppedAndTheNextRuns)
{
    const std::size_t refreshes = h.CountEvents(IMainPresenter::EventRefreshViews);
    // The return type is spelled out because a lambda that does nothing but throw would be deduced
    // to return void, which can't serve as an action returning bool.
    thread->Push(std::make_unique<TTestAction>([]() -> bool {
        throw std::runtime_error("Cannot convert generic Tool to Quovane Tool.");
    }));
    bool ran = false;
    OnToolThread([&] { ran = true; });

    // The second action was queued behind the failing one, so it could run only once the failing
    // one was out of the way.
    EXPECT_TRUE(ran);
    // Both popped, each followed by its refresh.
    ASSERT_TRUE(WaitUntil([&] { return h.CountEvents(IMainPresenter::EventRefreshViews) == refreshes + 2; }));
    EXPECT_FALSE(thread->HasItems());
    EXPECT_TRUE(h.ProgressHas("ERROR: Cannot convert generic Tool to Quovane Tool."));
    thread.reset();
    const std::string log = h.log.Text();
    const auto line = log.find("Exception In ");
    ASSERT_NE(line, std::string::npos);
    // Cuts the log down to the one line with the exception. The action's name is then looked for
    // anywhere in that line, so whatever stands before the name doesn't matter.
    const std::string rest = log.substr(line, log.find('\n', line) - line);
    EXPECT_NE(rest.find("TTestAction: Cannot convert generic Tool to Quovane Tool."), std::string::npos) << rest;
}

TEST_F(ToolThreadUsb, ASilentToolIsAskedForTheLastStationAndTheNextWhenTimeIsUp)
{
    link->sim.SetTerminalMode(false);
    link->sim.SetSilent(true);
    std::uint64_t started = 0;
    // The survey, the station number, the start tick and the measurement are all set in one
    // action, so the loop can't act on a half-prepared state. The tick read just before the start
    // is the base for the time limits checked below.
    OnToolThread([&] {
        h.tool.StartSurvey(true);
        h.tool.SetLastStationNumber(42);
        Link().SetReadBinary();
        started = qvp::Clock().TickMs();
        h.tool.StartWirelineMeasurement(10);
    });

    const TBytes q = Oc("1q");
    // The request for station 43 is the last one expected, so its digits on the wire mean that the
    // request for 42 is there too.
    ASSERT_TRUE(WaitUntil([&] { return HasSequence(link->HostBytes(), Oc("00043")); }));
    ASSERT_TRUE(WaitUntil([&] { return h.CountEvents(IMainPresenter::EventRefreshViews) >= 4; }));

    const TBytes wire = link->HostBytes();
    const std::size_t first = FindSequence(wire, q);
    ASSERT_LT(first, wire.size());
    const std::size_t last = FindSequence(wire, Oc("00042"), first);
    ASSERT_LT(last, wire.size());
    // Each search starts from the previous hit, so the order is checked: request, 00042, request,
    // 00043. Each number must follow its "1q" directly, but other bytes may lie between the two
    // requests.
    const std::size_t second = FindSequence(wire, q, last);
    ASSERT_LT(second, wire.size());
    EXPECT_EQ(FindSequence(wire, Oc("00043"), second), second + q.size());
    EXPECT_EQ(last, first + q.size());
    EXPECT_TRUE(h.tool.IsSurveying());
    // Nothing was asked before the measurement's 10 s were up.
    for (const auto& write : link->served->usb->HostWrites())
        if (HasSequence(write.Bytes, q)) {
            // The measurement was given 10 s, so the first request must fall between 9 and 11 s
            // after the start: one second of leeway either way.
            EXPECT_GE(write.TickMs, started + 9000);
            EXPECT_LE(write.TickMs, started + 11000);
            // The first write with the request settles the timing. The later one, for station 43,
            // isn't held to these limits.
            break;
        }
    EXPECT_TRUE(h.ProgressHas("Requesting last gyro data packet."));
}

TEST_F(ToolThreadUsb, AStopEndsTheRunningReadAndTheNextActionStartsWithTheFlagCleared)
{
    link->sim.SetSilent(true);
    std::promise<void> reading;
    // Each flag starts at the opposite of what the test expects, so an action that never ran can't
    // pass the checks at the end.
    std::atomic<bool> answered{true}, stoppedSeen{false}, clearedAtNext{false};
    thread->Push(std::make_unique<TTestAction>([&] {
        // Tells the test that the action has begun. A stop given earlier would not be aimed at
        // this action.
        reading.set_value();
        // Far longer than the test: only the stop ends it.
        answered = Link().bWaitForCharInUnits('>', 60000);
        // Read inside the same action, after the wait has returned: the stop's flag is still up
        // there and is cleared before the next action looks at it.
        stoppedSeen = Link().ConnectionState().IsOverrideCancel();
        return true;
    }));
    reading.get_future().wait();
    thread->CancelCurrentAction();
    OnToolThread([&] { clearedAtNext = !Link().ConnectionState().IsOverrideCancel(); });

    EXPECT_FALSE(answered);
    EXPECT_TRUE(stoppedSeen);
    EXPECT_TRUE(clearedAtNext);
}

TEST_F(ToolThreadUsb, TheStatusWindowAndTheViewsAreReachedOnTheUserInterfaceThread)
{
    const auto sources = h.mainDialogs.StatusWindowSources();
    ASSERT_TRUE(sources.has_value());
    // The addresses are compared, not the values: the status window must be given the objects that
    // the thread and the harness really use, so that it shows their current state.
    EXPECT_EQ(sources->Connection, &thread->ConnectionManager().GetActiveConnection());
    EXPECT_EQ(sources->Tool, &h.tool);
    EXPECT_EQ(sources->Modems, &thread->ConnectionManager().GetActiveConnection().ConnectionState().ModemCommunicator());
    EXPECT_EQ(sources->OffsetSettings, &h.settings.GetOffsetSettings());

    thread->ShowStatusWindow();
    thread->RefreshConnectionViews();

    const auto shown = h.mainDialogs.Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].Kind, TScriptedMainDialogs::EKind::CreateStatusWindow);
    EXPECT_EQ(shown[1].Kind, TScriptedMainDialogs::EKind::ShowStatusWindow);
    for (const auto& s : shown) EXPECT_EQ(s.Thread, h.progress.ui.ThreadId());
    // Comparing with a list of one checks two things at once: there was exactly one refresh, and
    // it ran on the user-interface thread although the test called from its own.
    EXPECT_EQ(h.main.Refreshes(), std::vector<std::thread::id>{h.progress.ui.ThreadId()});
    EXPECT_TRUE(thread->IsConnected());
    EXPECT_NE(thread->GetConnectionDescription(), "NOT CONNECTED");
}

TEST_F(ToolThreadUsb, TheTerminalWindowsModeButtonsOnlyChangeTheLinksFlags)
{
    // The base line for the last check: switching the modes changes how the program reads and
    // encodes, and must not put a byte on the wire.
    const std::size_t before = link->HostBytes().size();
    thread->SetAsciiReadMode();
    EXPECT_TRUE(thread->IsAsciiReadMode());
    thread->SetBinaryReadMode();
    EXPECT_FALSE(thread->IsAsciiReadMode());
    thread->DisableOnesComplement();
    EXPECT_FALSE(Link().Modes().IsOnesComplement());
    thread->EnableOnesComplement();
    EXPECT_TRUE(Link().Modes().IsOnesComplement());
    EXPECT_EQ(link->HostBytes().size(), before);
}

TEST_F(ToolThreadUsb, AStateTheLoopDoesNotKnowIsReset)
{
    // A survey and a last station are set before the unknown state, so the test can see the reset
    // take both away: the tool ends up idle and station 3 is forgotten.
    h.tool.StartSurvey(true);
    h.tool.SetLastStationNumber(3);
    h.tool.SetSurveyState(7);

    ASSERT_TRUE(WaitUntil([&] { return h.tool.IsIdle(); }));
    EXPECT_FALSE(h.tool.HasLastStation());
}

TEST_F(ToolThreadUsb, AKeyTypedInTheTerminalGoesOutRawThroughTheQueue)
{
    const std::size_t before = link->HostBytes().size();
    // A carriage return, which the tool takes without a prefix at its ready input.
    thread->SendKey('\r');
    ASSERT_TRUE(WaitUntil([&] { return h.ProgressHas("Sent char."); }));
    const TBytes all = link->HostBytes();
    // Everything written since the base line is compared, so the key must go out as that one
    // character with nothing before or after it.
    EXPECT_EQ(TBytes(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()), Oc("\r"));
    const auto commands = link->sim.Commands();
    EXPECT_NE(std::find(commands.begin(), commands.end(), "plain CR"), commands.end());

    // Disconnected on the tool thread and waited for, so the next key is queued when the link is
    // surely closed. It must fail with a progress line and leave the byte count as it was.
    OnToolThread([this] { thread->ConnectionManager().Disconnect(); });
    thread->SendKey('B');
    ASSERT_TRUE(WaitUntil([&] { return h.ProgressHas("Failed to send char. Make sure connected."); }));
    EXPECT_EQ(link->HostBytes().size(), all.size());
    EXPECT_FALSE(thread->IsConnected());
    EXPECT_EQ(thread->GetConnectionDescription(), "NOT CONNECTED");
}

TEST_F(ToolThreadUsb, TheConnectionDialogRunsItsCommandWithTheConfiguredTries)
{
    // A silent tool makes each try fail, so the command uses up all its tries before it gives up.
    link->sim.SetSilent(true);
    const std::size_t before = link->HostBytes().size();
    // The dialog's answer is scripted first, because the queued command may open the dialog at
    // once.
    h.mainDialogs.AnswerConnectionOptions(IMainDialogs::CodeToolDigest);
    thread->QueueConnectionCommand();

    ASSERT_TRUE(WaitUntil([&] { return h.ProgressHas("Could not get tool digest."); }));
    const auto shown = h.mainDialogs.Shown();
    const auto dialog = std::find_if(shown.begin(), shown.end(), [](const auto& s) {
        return s.Kind == TScriptedMainDialogs::EKind::ConnectionOptions;
    });
    ASSERT_NE(dialog, shown.end());
    EXPECT_EQ(dialog->Thread, h.progress.ui.ThreadId());
    // One digest request per try.
    const TBytes all = link->HostBytes();
    const TBytes wire(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    std::size_t requests = 0;
    // Counts the requests by searching on from one byte past each hit; the search ends when it
    // reports the end of the data. The setting is thus the total number of requests, not the
    // number of repeats after a first one.
    for (std::size_t at = FindSequence(wire, Oc("*")); at < wire.size(); at = FindSequence(wire, Oc("*"), at + 1))
        ++requests;
    EXPECT_EQ(requests, static_cast<std::size_t>(h.settings.GetTestingSettings().GetRetryCount()));
}

// Closing the program while the tool surveys: the question, and what each answer sends.
struct TExitCase {
    std::int32_t answer;
    // Whether "!!" is expected on the wire after the answer. The simulator's terminal mode is
    // expected to match it.
    bool escapeSent;
};

class ToolThreadExit : public ToolThreadBase, public ::testing::WithParamInterface<TExitCase> {
protected:
    void SetUp() override { Open(ELink::Usb); }
};

TEST_P(ToolThreadExit, ClosingDuringASurveyAsksResetTool)
{
    link->sim.SetTerminalMode(false);
    OnToolThread([this] {
        h.tool.StartSurvey(true);
        Link().SetReadBinary();
    });
    const std::size_t before = link->HostBytes().size();
    h.progress.dialogs.Press(GetParam().answer);

    // The owner's way out: end the loop while still serving the user interface.
    ASSERT_TRUE(h.progress.ui.Run([this] {
        // The loop's question is answered on the user-interface thread, so this thread can't just
        // block until the loop has ended: each would wait for the other. It asks for the end and
        // then serves the user interface until the thread reports that it is finished.
        thread->Terminate();
        h.progress.ui.RunModalUntil([this] { return thread->IsFinished(); });
    }));

    const auto asked = h.progress.dialogs.Asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Caption, "Reset Tool?");
    EXPECT_EQ(asked[0].Flags, qvp::mb::YesNo | qvp::mb::IconQuestion);
    const TBytes all = link->HostBytes();
    const TBytes after(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    EXPECT_EQ(HasSequence(after, Oc("!!")), GetParam().escapeSent);
    // With No, not merely the escape but every other byte is ruled out: the tool is left surveying
    // as it was.
    if (!GetParam().escapeSent) {
        EXPECT_TRUE(after.empty());
    }
    EXPECT_EQ(link->sim.IsTerminalMode(), GetParam().escapeSent);
    const auto shown = h.mainDialogs.Shown();
    ASSERT_FALSE(shown.empty());
    // Releasing the status window is the last thing shown, after the question has been answered.
    EXPECT_EQ(shown.back().Kind, TScriptedMainDialogs::EKind::ReleaseStatusWindow);
    thread.reset();
    EXPECT_NE(h.log.Text().find("Exited ZarnDolvikTool"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Answers, ToolThreadExit,
                         ::testing::Values(TExitCase{qvp::answer::No, false}, TExitCase{qvp::answer::Yes, true}));

// Memory measurements on the user-interface thread, with the loop parked in
// its first sleep so the clock moves only when the test moves it.
class MemoryMeasurement : public ::testing::Test {
protected:
    TGatedClock clock;
    // Member order matters here. The clock override is in place before the harness and the thread
    // are built, and since members are destroyed in reverse order, it outlives both of them.
    qvp::TClockOverride useClock{clock};
    TToolHarness h;
    std::unique_ptr<TQVToolThread> thread;

    void SetUp() override
    {
        // Entries are stamped this many seconds after their start, which is why the tests look
        // them up at t1 + 12 and t2 + 12.
        ASSERT_TRUE(h.settings.GetSurveySettings().SetRestTime(12));
        clock.SetUnixSeconds(1700000000);
        // Has to be asked for before the thread exists, or its first sleep could pass unheld.
        // SetUp goes on only once the loop is really parked.
        clock.HoldNextSleeper();
        thread = std::make_unique<TQVToolThread>(h.main, nullptr, h.packetsLog, h.commLog);
        ASSERT_TRUE(clock.WaitForHeldSleeper());
        h.tool.StartSurvey(false);
    }
    void TearDown() override
    {
        // The parked loop has to be let go before the thread is destroyed, or it could not run to
        // its end. A test may already have done both steps itself, so both must bear being
        // repeated.
        clock.Release();
        thread.reset();
    }
    void OnUi(const std::function<void()>& call) { ASSERT_TRUE(h.progress.ui.Run(call)); }
    // Reads the log file afresh from disk. A missing or broken file, or one without the "Memory
    // Stations" key, throws and fails the test, so call it only when a file is expected.
    std::size_t EntriesInFile()
    {
        std::ifstream in(h.TimeDepthFile());
        const auto json = nlohmann::json::parse(in);
        return json.at("Memory Stations").size();
    }
};

// The same parked loop, waiting for work.
class IdleToolThread : public MemoryMeasurement {};

TEST_F(IdleToolThread, WaitsForWorkWithoutLettingTimePass)
{
    // Parked in its wait for something to do: the clock moves only by the
    // waits the loop makes on it.
    const std::uint64_t idle = clock.TickMs();
    // Carries the tick at which the action ran from the tool thread to the test. It is compared
    // with the tick before the push, and any sleep made on the clock in between would make the two
    // differ.
    std::promise<std::uint64_t> ranAt;
    std::future<std::uint64_t> ran = ranAt.get_future();
    thread->Push(std::make_unique<TTestAction>([&ranAt] {
        ranAt.set_value(qvp::Clock().TickMs());
        return true;
    }));
    clock.Release();
    // The limit is in real time and only guards against a hang. The gated clock plays no part in
    // it.
    ASSERT_EQ(ran.wait_for(std::chrono::seconds(90)), std::future_status::ready);
    // Woken by the action itself, not by a look after a sleep on the clock.
    EXPECT_EQ(ran.get(), idle);
}

TEST_F(MemoryMeasurement, EachEntryIsStampedAfterTheRestAndTheLogFileRewritten)
{
    h.depth.SetDepth(250.5);
    OnUi([this] { thread->StartMemoryMeasurement(); });
    const std::int64_t t1 = h.tool.GetMeasurementStartTime();
    EXPECT_EQ(t1, 1700000000);
    EXPECT_TRUE(h.tool.IsMemoryMeasurementRunning());
    clock.Advance(37000);
    OnUi([this] { thread->FinishMemoryMeasurement(); });

    TMemoryStation entry;
    // With the start at 1700000000 and a rest of 12 s, the entry is found under 1700000012. Its
    // duration still counts from the start: 37 s, not the 25 s left after the rest.
    ASSERT_TRUE(h.survey.GetTimeDepthLog()->GetEntry(static_cast<std::int32_t>(t1 + 12), entry));
    EXPECT_EQ(entry.GetDuration(), 37);
    EXPECT_DOUBLE_EQ(entry.GetDepth(), 250.5);
    EXPECT_FALSE(h.tool.IsMemoryMeasurementRunning());
    EXPECT_TRUE(h.tool.IsSurveying());
    ASSERT_TRUE(fs::exists(h.TimeDepthFile()));
    EXPECT_EQ(EntriesInFile(), 1u);
    // The depth steps on the user-interface thread itself, inline.
    ASSERT_EQ(h.depth.Steps().size(), 1u);
    EXPECT_EQ(h.depth.Steps()[0], h.progress.ui.ThreadId());

    clock.Advance(5000);
    OnUi([this] { thread->StartMemoryMeasurement(); });
    // The clock has moved 37 s and then 5 s, so the second start is 42 s after the first.
    const std::int64_t t2 = h.tool.GetMeasurementStartTime();
    clock.Advance(41000);
    OnUi([this] { thread->FinishMemoryMeasurement(); });

    ASSERT_TRUE(h.survey.GetTimeDepthLog()->GetEntry(static_cast<std::int32_t>(t2 + 12), entry));
    EXPECT_EQ(entry.GetDuration(), 41);
    // The first entry was taken at 250.5 and the step after it added 10, so the second one is at
    // 260.5.
    EXPECT_DOUBLE_EQ(entry.GetDepth(), 260.5);
    EXPECT_EQ(EntriesInFile(), 2u);
    const auto texts = h.ProgressTexts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Starting memory measurement."), 2);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Memory Measurement added to survey."), 2);
    // Two starts and two finishes, with one refresh for each.
    EXPECT_EQ(h.CountEvents(IMainPresenter::EventRefreshViews), 4u);
}

// A depth given during the countdown is not the entry's, and the step after
// the entry leaves it as given: it is the next entry's.
TEST_F(MemoryMeasurement, ADepthGivenDuringTheCountdownIsTheNextEntrysAndIsNotStepped)
{
    h.depth.SetDepth(1000.0);
    OnUi([this] { thread->StartMemoryMeasurement(); });
    const std::int64_t t1 = h.tool.GetMeasurementStartTime();
    clock.Advance(20000);
    h.depth.SetDepth(1200.0);
    OnUi([this] { thread->FinishMemoryMeasurement(); });
    TMemoryStation entry;
    ASSERT_TRUE(h.survey.GetTimeDepthLog()->GetEntry(static_cast<std::int32_t>(t1 + 12), entry));
    EXPECT_DOUBLE_EQ(entry.GetDepth(), 1000.0);
    // Had the step been applied after the first entry, the depth typed in would have become 1210
    // and the second entry would be wrong. It stays at 1200 until the second entry has used it,
    // and then steps to 1210.
    EXPECT_TRUE(h.depth.Steps().empty());
    EXPECT_DOUBLE_EQ(h.depth.GetCurrentDepth(), 1200.0);

    clock.Advance(5000);
    OnUi([this] { thread->StartMemoryMeasurement(); });
    const std::int64_t t2 = h.tool.GetMeasurementStartTime();
    clock.Advance(20000);
    OnUi([this] { thread->FinishMemoryMeasurement(); });
    ASSERT_TRUE(h.survey.GetTimeDepthLog()->GetEntry(static_cast<std::int32_t>(t2 + 12), entry));
    EXPECT_DOUBLE_EQ(entry.GetDepth(), 1200.0);
    EXPECT_DOUBLE_EQ(h.depth.GetCurrentDepth(), 1210.0);
}

TEST_F(MemoryMeasurement, WithoutASurveyNameNoFileIsWrittenAndTheEntryStays)
{
    ASSERT_TRUE(h.settings.GetOptionSettings().SetSurveyName(""));
    OnUi([this] { thread->StartMemoryMeasurement(); });
    clock.Advance(20000);
    OnUi([this] { thread->FinishMemoryMeasurement(); });

    EXPECT_EQ(h.survey.GetTimeDepthLog()->GetCount(), 1);
    // Not even the folder for surveys is made, while the entry is kept in memory.
    EXPECT_FALSE(fs::exists(h.folder.Path() / "surveys"));
    clock.Release();
    // Ends the thread before the log is read. TearDown then finds nothing left to destroy.
    thread.reset();
    EXPECT_NE(h.log.Text().find("Time/Depth Log Not Saved: No Survey Name"), std::string::npos);
}

}  // namespace
