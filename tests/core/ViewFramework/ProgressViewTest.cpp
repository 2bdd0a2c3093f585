/*
 * Drives a progress view through fake bars, labels, lists and a fake UI thread. Lines are mostly
 * posted from worker threads, applied on the UI thread to the registered views, and the post
 * returns only once that is done, which is why many checks can sit directly after a post. Shutdown
 * or a missing UI drops the line instead of blocking the poster. Countdown tests replace the
 * clock, so they check exact ticks.
 */
#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/ViewFramework/ProgressView.h"
#include "platform/Clock.h"
#include "platform/UiServices.h"
#include "tests/support/FakeUiThread.h"
#include "tests/support/RecordingSinks.h"
#include "tests/support/ScriptedDialogs.h"

namespace {

// A label that notes the clock's tick whenever a line reaches it.
class TTimedLabel : public qvp::ILabelSink {
public:
    void SetText(const std::string& text) override
    {
        Lines.push_back(text);
        // Read through qvp::Clock(), so the clock a test installs with TClockOverride supplies the
        // tick.
        Ticks.push_back(qvp::Clock().TickMs());
    }
    // Lines and Ticks grow together, so equal indexes belong to the same post. Neither is locked;
    // tests read them after joining the worker.
    std::vector<std::string> Lines;
    std::vector<std::uint64_t> Ticks;
};

// Member order matters: services is built from the addresses of ui and dialogs, and view is
// destroyed first, while the services are still installed.
struct ProgressViewFixture : ::testing::Test {
    TFakeUiThread ui;
    TScriptedDialogs dialogs;
    qvp::TUiServicesScope services{&ui, &dialogs};
    TProgressView view;
};

}  // namespace

TEST_F(ProgressViewFixture, FourWorkersPostingFiftyLinesEachAreAppliedInOrderOnTheUiThread)
{
    constexpr int Threads = 4;
    constexpr int Posts = 50;
    constexpr int VisibleLines = 30;
    auto list = std::make_shared<TRecordingList>(VisibleLines);
    auto label = std::make_shared<TRecordingLabel>();
    view.RegisterView("list", std::make_shared<TRecordingBar>(), list);
    view.AddLabel("label", label);

    std::atomic<int> returnedEarly{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < Threads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < Posts; ++i) {
                const std::string line = "thread " + std::to_string(t) + " line " + std::to_string(i);
                view.Progress(i, line);
                // Checked by the worker itself right after its post. Appended also holds lines
                // that have already scrolled out of the 30 visible ones, so a line pushed out by
                // other workers is not taken for a missing one.
                const auto applied = list->Appended();
                if (std::find(applied.begin(), applied.end(), line) == applied.end()) ++returnedEarly;
            }
        });
    }
    for (auto& w : workers) w.join();

    EXPECT_EQ(returnedEarly.load(), 0) << "a post returned before its line was applied";
    const auto appended = list->Appended();
    // Must stop the test on a mismatch, because the tail below steps back 30 entries from the end
    // and needs at least that many.
    ASSERT_EQ(appended.size(), static_cast<std::size_t>(Threads * Posts));
    for (const auto& id : list->Threads()) EXPECT_EQ(id, ui.ThreadId());
    for (const auto& id : label->Threads()) EXPECT_EQ(id, ui.ThreadId());
    // Both views saw the same lines in the same order.
    EXPECT_EQ(label->History(), appended);

    for (int t = 0; t < Threads; ++t) {
        const std::string prefix = "thread " + std::to_string(t) + " line ";
        // Workers may interleave freely, but the lines of one worker must appear as 0 to 49
        // without gaps.
        int expected = 0;
        for (const auto& line : appended) {
            // A search limited to position 0 is a starts-with test; it skips the lines of other
            // workers.
            if (line.rfind(prefix, 0) != 0) continue;
            EXPECT_EQ(line, prefix + std::to_string(expected)) << "thread " << t << " out of order";
            ++expected;
        }
        EXPECT_EQ(expected, Posts);
    }
    // The list keeps only what fits, the newest line last.
    const std::vector<std::string> tail(appended.end() - VisibleLines, appended.end());
    // With 200 lines appended and room for 30, entries 170 to 199 remain.
    EXPECT_EQ(list->Lines(), tail);
    EXPECT_EQ(view.QueuedCount(), 0u);
}

TEST_F(ProgressViewFixture, CountdownOfFiveShowsTheTextThenOneLineASecond)
{
    // The countdown's waits move this clock forward, so ticks can be compared exactly.
    qvp::TManualClock clock(10'000);
    qvp::TClockOverride useClock(clock);
    auto label = std::make_shared<TTimedLabel>();
    view.AddLabel("main", label);

    std::uint64_t returnedAt = 0;
    std::thread worker([&] {
        view.Countdown(5, "Waiting for tool to reset.");
        returnedAt = clock.TickMs();
    });
    worker.join();

    EXPECT_EQ(label->Lines, (std::vector<std::string>{"Waiting for tool to reset.", "Waiting: 4 seconds.",
                                                      "Waiting: 3 seconds.", "Waiting: 2 seconds.",
                                                      "Waiting: 1 second."}));
    // Each line stands for one second. The text takes the place of "5 seconds" at 10,000, "4
    // seconds" follows at 11,000, and "1 second" at 14,000 is held until the return at 15,000.
    EXPECT_EQ(label->Ticks, (std::vector<std::uint64_t>{10'000, 11'000, 12'000, 13'000, 14'000}));
    EXPECT_EQ(returnedAt, 15'000u);
}

TEST_F(ProgressViewFixture, CountdownOfTwoOrLessShowsTheTextAndTheLastSecondOnly)
{
    // A count of 2 gives two lines over two seconds; 1, 0 and negative counts are raised to that
    // same minimum.
    for (const int seconds : {2, 1, 0, -3}) {
        qvp::TManualClock clock(0);
        qvp::TClockOverride useClock(clock);
        // Each round needs its own view, since a view keeps the first label registered under
        // "main" and would ignore those of later rounds.
        TProgressView countdown;
        auto label = std::make_shared<TTimedLabel>();
        countdown.AddLabel("main", label);
        std::thread worker([&] { countdown.Countdown(seconds, "Go."); });
        worker.join();
        EXPECT_EQ(label->Lines, (std::vector<std::string>{"Go.", "Waiting: 1 second."})) << seconds;
        EXPECT_EQ(clock.TickMs(), 2000u) << seconds;
    }
}

TEST_F(ProgressViewFixture, EmptyTextKeepsTheLabelButMovesTheBarAndAddsAnEmptyLine)
{
    auto label = std::make_shared<TRecordingLabel>();
    auto bar = std::make_shared<TRecordingBar>(0, 100);
    auto list = std::make_shared<TRecordingList>(10);
    view.RegisterView("a", bar, label);
    view.RegisterView("b", std::make_shared<TRecordingBar>(), list);

    std::thread([&] {
        view.Progress(40, "Reading.");
        view.Progress(60, "");
    }).join();

    // The empty text never reached the label, while the bar of the same view still moved from 40
    // to 60.
    EXPECT_EQ(label->History(), std::vector<std::string>{"Reading."});
    EXPECT_EQ(bar->Position(), 60);
    EXPECT_EQ(list->Lines(), (std::vector<std::string>{"Reading.", ""}));
}

TEST_F(ProgressViewFixture, BarFollowsStartProgressFinishAndMarquee)
{
    auto bar = std::make_shared<TRecordingBar>(0, 250);
    // The typed null pointer says that it is the label which is left out; this view has a bar
    // only.
    view.RegisterView("bar", bar, std::shared_ptr<qvp::ILabelSink>());
    std::thread([&] {
        view.Progress(70, "x");
        EXPECT_EQ(bar->Position(), 70);
        view.Marquee("busy");
        EXPECT_TRUE(bar->IsMarquee());
        EXPECT_EQ(bar->Position(), 70) << "marquee leaves the position";
        view.Finish("done");
        // Finish goes to the bar's own upper end, here 250, wherever the last Progress left it.
        EXPECT_EQ(bar->Position(), 250);
        EXPECT_FALSE(bar->IsMarquee()) << "finish puts the bar back to normal style";
        view.Start("again");
        EXPECT_EQ(bar->Position(), 0);
    }).join();
}

// Rest after a finished or failed command: the bar empties and stops its
// marquee; the lines shown stay as they were.
TEST_F(ProgressViewFixture, RestEmptiesTheBarAndLeavesTheLines)
{
    // A lower end of 10 instead of 0 shows that Rest returns to the bar's own minimum, not to a
    // fixed zero.
    auto bar = std::make_shared<TRecordingBar>(10, 250);
    auto label = std::make_shared<TRecordingLabel>();
    auto list = std::make_shared<TRecordingList>(10);
    view.RegisterView("bar", bar, label);
    view.RegisterView("list", std::make_shared<TRecordingBar>(), list);
    std::thread([&] {
        view.Marquee("busy");
        view.Rest();
        EXPECT_FALSE(bar->IsMarquee());
        EXPECT_EQ(bar->Position(), 10);
        view.Finish("Could not get UH status.");
        EXPECT_EQ(bar->Position(), 250);
        view.Rest();
        EXPECT_EQ(bar->Position(), 10);
    }).join();
    // Two entries for four calls: Rest posts no line of its own.
    EXPECT_EQ(label->History(), (std::vector<std::string>{"busy", "Could not get UH status."}));
    EXPECT_EQ(list->Lines(), (std::vector<std::string>{"busy", "Could not get UH status."}));
}

TEST_F(ProgressViewFixture, FullListLosesItsFirstLineSoTheNewestIsLast)
{
    // Room for four and five posts, so "1" is dropped when "5" arrives. The view is registered
    // without a bar.
    auto list = std::make_shared<TRecordingList>(4);
    view.RegisterView("list", nullptr, list);
    std::thread([&] {
        for (const char* t : {"1", "2", "3", "4", "5"}) view.Finish(t);
    }).join();
    EXPECT_EQ(list->Lines(), (std::vector<std::string>{"2", "3", "4", "5"}));
}

TEST_F(ProgressViewFixture, ListShorterThanOneLineShowsTheNewestLineOnly)
{
    // Even with room for no line the newest one is kept; "a" goes when "b" comes.
    auto list = std::make_shared<TRecordingList>(0);
    view.RegisterView("list", nullptr, list);
    std::thread([&] {
        view.Finish("a");
        view.Finish("b");
    }).join();
    EXPECT_EQ(list->Lines(), std::vector<std::string>{"b"});
}

TEST_F(ProgressViewFixture, PostWithoutViewsIsConsumed)
{
    std::thread([&] { view.Finish("nobody sees this"); }).join();
    // The line is taken off the queue although no view shows it, so unseen lines do not pile up.
    EXPECT_EQ(view.QueuedCount(), 0u);
}

TEST_F(ProgressViewFixture, SecondRegistrationUnderANameKeepsTheFirst)
{
    auto first = std::make_shared<TRecordingLabel>();
    auto second = std::make_shared<TRecordingLabel>();
    view.AddLabel("MainForm", first);
    view.AddLabel("MainForm", second);
    std::thread([&] { view.Finish("Connected."); }).join();
    EXPECT_EQ(first->Text(), "Connected.");
    EXPECT_TRUE(second->History().empty());
}

TEST_F(ProgressViewFixture, PostOnTheUiThreadAppliesAtOnceAndRepaints)
{
    auto label = std::make_shared<TRecordingLabel>();
    view.AddLabel("main", label);
    // Taken as a baseline, so that only the repaint caused by the post is counted.
    const int repaintsBefore = ui.ProcessPendingEventsCount();
    // Run executes this on the UI thread itself, where a post that queued its line and waited
    // would block the very thread meant to apply it.
    ASSERT_TRUE(ui.Run([&] {
        view.Finish("Showing surveys.");
        EXPECT_EQ(label->Text(), "Showing surveys.");
    }));
    EXPECT_EQ(ui.ProcessPendingEventsCount(), repaintsBefore + 1);
}

TEST_F(ProgressViewFixture, PosterBlockedAtShutdownReturnsAndItsLineIsDropped)
{
    auto label = std::make_shared<TRecordingLabel>();
    view.AddLabel("main", label);
    // The pause keeps the line queued and the worker blocked inside Finish.
    ui.Pause();
    std::thread worker([&] { view.Finish("Never shown."); });
    // Without this wait the shutdown could come before the post, and the test would cover a
    // refused line instead of a blocked one.
    ASSERT_TRUE(ui.WaitForQueued(1));
    ui.Shutdown();
    worker.join();
    EXPECT_EQ(view.QueuedCount(), 0u);
    // Resumed before the last check, so the pause is not what keeps the label empty.
    ui.Resume();
    EXPECT_TRUE(label->History().empty());
}

TEST_F(ProgressViewFixture, CountdownStopsWhenTheProgramIsClosing)
{
    qvp::TManualClock clock(0);
    qvp::TClockOverride useClock(clock);
    ui.Shutdown();
    std::thread([&] { view.Countdown(20, "Waiting."); }).join();
    // A full countdown would have moved the clock to 20,000; the refusal of the first line ends it
    // at 0.
    EXPECT_EQ(clock.TickMs(), 0u) << "no second is waited once the lines are refused";
}

// Uses no fixture, because the fixture would install a UI thread. The post runs on the test's own
// thread and must return without one.
TEST(ProgressView, PostWithNoUserInterfaceIsDropped)
{
    qvp::TUiServicesScope none(nullptr, nullptr);
    TProgressView view;
    auto label = std::make_shared<TRecordingLabel>();
    view.AddLabel("main", label);
    view.Finish("x");
    EXPECT_EQ(view.QueuedCount(), 0u);
    EXPECT_TRUE(label->History().empty());
}
