// The long operations' window logic with a recording window: the list of
// finished lines, the number box, the run contract with its closing lines,
// and the buttons.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/LongProgress/LongProgress.h"
#include "platform/Clock.h"
#include "platform/UiServices.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/FakeUiThread.h"
#include "tests/support/RecordingLongProgressSink.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ScriptedLongOperation.h"

namespace {

using TScriptedOperation = TScriptedLongOperation;

// The test body runs on its own thread while the window logic runs on the fake user-interface
// thread, so calls that drive the operation go through ui.Run. Members are built in the order
// written: ui comes before services and sink, which are given it, and log before the operation
// that writes to it.
class LongProgress : public ::testing::Test {
protected:
    TFakeUiThread ui;
    TScriptedDialogs dialogs;
    qvp::TUiServicesScope services{&ui, &dialogs};
    TCapturedLog log;
    TScriptedOperation operation{log.Log()};
    TRecordingLongProgressSink sink{ui};

    void SetUp() override { ASSERT_TRUE(ui.Run([this] { operation.SetSink(&sink); })); }
    // Checked after each test, so a sink call made straight from the worker thread fails the test
    // even when the lines themselves come out right.
    void TearDown() override { EXPECT_TRUE(sink.AllOnUiThread()); }
    void Activate() { ASSERT_TRUE(ui.Run([this] { operation.FormActivate(); })); }
    // The copy is taken on the user-interface thread, and the test then compares its own vector
    // instead of the live list.
    std::vector<std::string> Entries()
    {
        std::vector<std::string> entries;
        EXPECT_TRUE(ui.Run([&] { entries.assign(operation.Entries().begin(), operation.Entries().end()); }));
        return entries;
    }
};

}  // namespace

TEST_F(LongProgress, KindsHaveTheirLettersAndColours)
{
    struct TCase {
        std::uint16_t kind;
        std::string letter;
        TKindColour colour;
    };
    // Kinds 0 to 3 have a letter. Any other number, tried with the first one past the end (4) and
    // the largest (65535), gives an empty letter, and the empty letter gets the same colour as
    // "N".
    const std::vector<TCase> cases = {
        {0, "S", {34, 127, 34, false}},  {1, "W", {127, 127, 34, false}}, {2, "F", {127, 34, 34, false}},
        {3, "N", {0, 0, 0, true}},       {4, "", {0, 0, 0, true}},         {65535, "", {0, 0, 0, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(TLongProgress::KindLetter(c.kind), c.letter);
        // The colour is looked up by letter, not by kind number, so the empty letter must be a
        // valid argument too.
        EXPECT_EQ(TLongProgress::KindColour(c.letter), c.colour);
    }
}

TEST_F(LongProgress, TheListKeepsTheLastFiftyLinesAndNeverAnEmptyOne)
{
    operation.Work = [](TScriptedOperation& o) {
        for (int i = 1; i <= 51; ++i) o.AddProgress("line " + std::to_string(i));
        o.AddFailure("");  // only empties the current line
        o.AddWarning("last");
    };
    Activate();
    // 51 lines, the empty one, "last" and the closing lines (the last of them empty): 54 stored, 50 kept.
    const std::vector<std::string> entries = Entries();
    ASSERT_EQ(entries.size(), 50u);
    EXPECT_EQ(entries.front(), "Nline 5");
    EXPECT_EQ(entries[46], "Nline 51");
    EXPECT_EQ(entries[47], "Wlast");
    EXPECT_EQ(entries[48], "SIt worked.");
    EXPECT_EQ(entries[49], "SFinished.");
    EXPECT_EQ(sink.Entries(), entries) << "the window shows what the list holds";
    const auto lines = sink.Lines();
    // The sink records the current line apart from the list. An empty failure therefore shows up
    // here as its bare letter "F", though the list has no entry for it.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "F"), lines.end()) << "the empty line was shown";
    EXPECT_EQ(lines.back(), "S") << "the current line ends empty";
}

TEST_F(LongProgress, ACountdownGoesBelowZeroOnTheClockAndACounterNeverCounts)
{
    qvp::TManualClock clock;
    // Set before the countdown begins, so that time passes only where the test advances the clock.
    qvp::TClockOverride useClock(clock);
    std::vector<std::string> shown;
    ASSERT_TRUE(ui.Run([&] {
        operation.AddProgress("Waiting.", 3);
        for (int second = 0; second < 5; ++second) {
            // The text is read before each tick, so five rounds collect 3, 2, 1, 0 and -1. The
            // fifth tick moves the box on to -2, which only the sink's record shows.
            shown.push_back(operation.NumberText());
            clock.Advance(1000);
            operation.CountdownTick(clock.TickMs());
        }
        EXPECT_TRUE(operation.IsCountingDown());
        // Zero seconds means no countdown and empties the box, whereas a counter line starting at
        // 0 shows "0".
        operation.AddProgress("Next.", 0);
        EXPECT_EQ(operation.NumberText(), "");
        operation.SetCounterLine("Counting.", 0);
        operation.SetCounterValue(7);
        // Five seconds pass and both ways of ticking are tried. The box must keep 7, since a
        // counter changes only through SetCounterValue.
        clock.Advance(5000);
        operation.CountdownTick(clock.TickMs());
        operation.CountdownTimerTimer();
        EXPECT_EQ(operation.NumberText(), "7");
        EXPECT_FALSE(operation.IsCountingDown());
    }));
    EXPECT_EQ(shown, (std::vector<std::string>{"3", "2", "1", "0", "-1"}));
    EXPECT_EQ(sink.Numbers(), (std::vector<std::string>{"3", "2", "1", "0", "-1", "-2", "", "0", "7"}));
}

TEST_F(LongProgress, ASuccessfulRunClosesByItselfAndAFailedOneWaitsWithARedBar)
{
    // Each outcome gets a fresh operation and window, because the sink adds up close requests,
    // error bars and looks over its lifetime.
    for (const bool succeeds : {true, false}) {
        SCOPED_TRACE(succeeds);
        TScriptedOperation op(log.Log());
        TRecordingLongProgressSink window(ui);
        op.Succeeds = succeeds;
        // The countdown of 4 is still showing when the work returns, so the empty last number
        // proves that the closing lines cleared it.
        op.Work = [](TScriptedOperation& o) { o.AddProgress("Working.", 4); };
        ASSERT_TRUE(ui.Run([&] {
            op.SetSink(&window);
            op.FormActivate();
        }));
        const std::string k = succeeds ? "S" : "F";
        const std::string outcome = succeeds ? "It worked." : "It did not work.";
        EXPECT_EQ(window.Entries(), (std::vector<std::string>{"NWorking.", k + outcome, k + "Finished."}));
        EXPECT_EQ(window.Lines().back(), k);
        EXPECT_EQ(window.Numbers().back(), "") << "closing lines have no countdown";
        // The finished look is switched off when the run starts and on when it ends, whatever the
        // outcome. Only the close request and the error bar tell success from failure.
        EXPECT_EQ(window.FinishedLooks(), (std::vector<bool>{false, true}));
        EXPECT_EQ(window.CloseRequests(), succeeds ? 1 : 0);
        EXPECT_EQ(window.ErrorBars(), succeeds ? 0 : 1);
        EXPECT_FALSE(op.IsRunning());
    }
}

// A worker that tells its end is waited for no longer: the window goes on
// to its finished look while the thread is still on its way out (the wait no
// longer needs to look often for the thread's end).
TEST_F(LongProgress, TheWaitEndsWhenTheWorkerTellsItsEnd)
{
    // A recording window that also tells the worker when the wait for it is over, so the test can
    // see which of the two came first.
    class TWindow : public TRecordingLongProgressSink {
    public:
        using TRecordingLongProgressSink::TRecordingLongProgressSink;
        void ProcessUntil(const std::function<bool()>& done) override
        {
            TRecordingLongProgressSink::ProcessUntil(done);
            // The flag is set under the mutex that the worker's wait holds while it checks, so the
            // wake-up cannot be lost between that check and its going to sleep.
            const std::lock_guard lock(mutex);
            waited = true;
            changed.notify_all();
        }
        std::mutex mutex;
        std::condition_variable changed;
        bool waited = false;
    };
    TWindow window(ui);
    TScriptedOperation op(log.Log());
    bool waitEndedFirst = false;
    op.Work = [&](TScriptedOperation& o) {
        // The worker announces its end and then stays alive until the window has stopped waiting.
        // If the window waited for the thread itself, each would wait for the other until the 90
        // seconds ran out, and waitEndedFirst would be false.
        o.WorkerEnding();
        std::unique_lock lock(window.mutex);
        // A hang guard only: without the word the wait never ends first.
        waitEndedFirst = window.changed.wait_for(lock, std::chrono::seconds(90), [&] { return window.waited; });
    };
    ASSERT_TRUE(ui.Run([&] {
        op.SetSink(&window);
        op.FormActivate();
    }));
    EXPECT_TRUE(waitEndedFirst);
    EXPECT_EQ(window.FinishedLooks(), (std::vector<bool>{false, true}));
    EXPECT_EQ(window.CloseRequests(), 1);
}

TEST_F(LongProgress, AQuestionClosingDuringARunStartsNoSecondWorker)
{
    operation.Succeeds = false;
    // The box closes, the window is activated again while the worker still runs.
    sink.OnMessageClosed = [this] { operation.FormActivate(); };
    // Written on the worker thread and read by the test thread, hence atomic.
    std::atomic<bool> runningAtQuestion{false};
    operation.Work = [&](TScriptedOperation& o) {
        o.ShowMessageText("Look at this.");
        runningAtQuestion = o.IsRunning();
        o.AddFailure("Gave up.");
    };
    Activate();
    Activate();  // shown again after the failure: no new run either
    EXPECT_EQ(sink.Messages(), std::vector<std::string>{"Look at this."});
    EXPECT_TRUE(runningAtQuestion);
    EXPECT_EQ(operation.WorkersStarted, 1);

    // Restart runs again, with an empty list.
    operation.Work = [](TScriptedOperation& o) { o.AddSuccess("Second go."); };
    operation.Succeeds = true;
    ASSERT_TRUE(ui.Run([this] { operation.RestartBtnClick(); }));
    EXPECT_EQ(operation.WorkersStarted, 2);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"SSecond go.", "SIt worked.", "SFinished."}));
    // The failed first run asked for no close, so the single request comes from the successful
    // restart.
    EXPECT_EQ(sink.CloseRequests(), 1);
}

TEST_F(LongProgress, CopyGivesTheLinesWithTheirLettersAndDoneStopsAndCloses)
{
    operation.Succeeds = false;
    operation.Work = [](TScriptedOperation& o) {
        o.AddProgress("Asking.");
        o.AddFailure("No answer.");
    };
    Activate();
    ASSERT_TRUE(ui.Run([this] { operation.CopyBtnClick(); }));
    // Entries are joined by line feeds with none after the last, and the empty closing line is not
    // copied.
    EXPECT_EQ(sink.Clipboard(), "NAsking.\nFNo answer.\nFIt did not work.\nFFinished.");
    // A failed run does not close its window, so this first request comes from the copy button.
    EXPECT_EQ(sink.CloseRequests(), 1);

    ASSERT_TRUE(ui.Run([this] { operation.DoneBtnClick(); }));
    EXPECT_EQ(operation.Stops, 1);
    EXPECT_TRUE(operation.IsDone());
    EXPECT_EQ(sink.CloseRequests(), 2);
    ASSERT_TRUE(ui.Run([this] { operation.CancelBtnClick(); }));
    // Cancel asks the operation to stop as well, even though Done has already done so.
    EXPECT_EQ(operation.Stops, 2);
}

TEST_F(LongProgress, FailureLinesGoToTheSoftwareLogAsErrors)
{
    operation.Work = [](TScriptedOperation& o) {
        o.AddFailure("Broken link.");
        o.AddSuccess("Fine again.");
        o.SetCounterLine("Not logged.", 1);
    };
    Activate();
    const std::string text = log.Text();
    // Cuts out the log line around the given text, with the line feed before it and without the
    // one after it. Text that is not in the log gives an empty string, which is how the last check
    // proves that the counter line was never logged.
    auto lineOf = [&](const std::string& what) {
        const auto at = text.find(what);
        if (at == std::string::npos) return std::string();
        const auto begin = text.rfind('\n', at);
        return text.substr(begin == std::string::npos ? 0 : begin, text.find('\n', at) - begin);
    };
    EXPECT_NE(lineOf("Broken link.").find(":Erro:"), std::string::npos) << lineOf("Broken link.");
    EXPECT_NE(lineOf("Fine again.").find(":Info:"), std::string::npos) << lineOf("Fine again.");
    EXPECT_NE(lineOf("Fine again.").find("LongProgressForm"), std::string::npos);
    EXPECT_EQ(lineOf("Not logged."), "");
}
