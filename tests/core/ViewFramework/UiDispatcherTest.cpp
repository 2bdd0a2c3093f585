/*
 * Lets worker threads hand calls to a single user-interface thread and checks where those calls
 * run, what the caller gets back and what a shutdown does to waiting callers. Results travel
 * through locals captured by reference, so the tests join their threads before reading them. Two
 * tables at the end cover helpers that need no thread: the refusal answer for message box flags
 * and the parser of dialog filters.
 */
#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/FileFilter.h"
#include "platform/MessageBoxCodes.h"
#include "tests/support/FakeUiThread.h"

TEST(UiDispatcher, CallsFromWorkersRunOnTheUiThreadAndReturnAfterRunning)
{
    TFakeUiThread ui;
    std::atomic<int> wrongThread{0};
    std::vector<int> order;  // touched on the UI thread only
    std::vector<std::thread> workers;
    for (int t = 0; t < 3; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i) {
                // A plain bool on the worker's stack is enough only because Invoke returns after
                // the call has run; an earlier return would leave the call writing to a dead
                // local.
                bool ran = false;
                ASSERT_TRUE(ui.Invoke([&] {
                    if (std::this_thread::get_id() != ui.ThreadId()) ++wrongThread;
                    order.push_back(t * 100 + i);
                    ran = true;
                }));
                EXPECT_TRUE(ran);
            }
        });
    }
    for (auto& w : workers) w.join();
    EXPECT_EQ(wrongThread.load(), 0);
    // Three workers times 20 calls. The vector has no lock, so the calls must run one at a time;
    // the order between workers is left open.
    EXPECT_EQ(order.size(), 60u);
}

// A window opened by a worker runs a modal loop on the user-interface thread;
// the window's own worker posts lines meanwhile and they run in that loop.
TEST(UiDispatcher, ModalLoopRunsCallsPostedWhileTheOpenerWaits)
{
    TFakeUiThread ui;
    std::atomic<bool> closed{false};
    std::vector<std::string> lines;  // touched on the UI thread only
    std::thread windowWorker;
    bool modalResult = false;
    std::thread opener([&] {
        ASSERT_TRUE(ui.Invoke([&] {
            // Started inside the opener's call, which is still running on the user-interface
            // thread, so these lines can run only if the modal loop takes calls from the queue.
            windowWorker = std::thread([&] {
                for (const char* line : {"one", "two", "three"})
                    ASSERT_TRUE(ui.Invoke([&, line] { lines.push_back(line); }));
                // Set after the third Invoke has returned, so the loop cannot end before all three
                // lines are stored and "closed" comes last.
                closed = true;
            });
            modalResult = ui.RunModalUntil([&] { return closed.load(); });
            lines.push_back("closed");
        }));
    });
    // The opener goes first: windowWorker is assigned inside the call it waits for.
    opener.join();
    windowWorker.join();
    EXPECT_TRUE(modalResult);
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three", "closed"}));
    // The condition is already true, so the false result comes from the calling thread alone.
    EXPECT_FALSE(ui.RunModalUntil([] { return true; })) << "only on the user-interface thread";
}

TEST(UiDispatcher, CallMadeOnTheUiThreadRunsAtOnce)
{
    TFakeUiThread ui;
    bool inner = false;
    // Queuing the inner call and waiting for it would block the thread that has to run it.
    ASSERT_TRUE(ui.Run([&] { ASSERT_TRUE(ui.Invoke([&] { inner = true; })); }));
    EXPECT_TRUE(inner);
    EXPECT_TRUE(ui.Run([&] { EXPECT_TRUE(ui.IsUiThread()); }));
    EXPECT_FALSE(ui.IsUiThread());
}

TEST(UiDispatcher, ExceptionOfTheCallReachesTheCaller)
{
    TFakeUiThread ui;
    EXPECT_THROW((void)ui.Invoke([] { throw std::runtime_error("boom"); }), std::runtime_error);
    // The user-interface thread survived it.
    EXPECT_TRUE(ui.Run([] {}));
}

TEST(UiDispatcher, ShutdownWakesEveryWaitingCallerAndRefusesLaterOnes)
{
    TFakeUiThread ui;
    ui.Pause();
    std::atomic<int> ran{0};
    std::atomic<int> refused{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 5; ++t)
        workers.emplace_back([&] {
            if (ui.Invoke([&] { ++ran; })) return;
            ++refused;
        });
    // With the thread paused, all five calls are in the queue before Shutdown, so it meets callers
    // that are really waiting.
    ASSERT_TRUE(ui.WaitForQueued(5));
    ui.Shutdown();
    for (auto& w : workers) w.join();
    EXPECT_EQ(refused.load(), 5);
    EXPECT_EQ(ran.load(), 0);
    EXPECT_TRUE(ui.IsShutDown());
    EXPECT_FALSE(ui.Invoke([&] { ++ran; }));
    // Calls dropped by the shutdown must not run late, when their callers have already returned.
    ui.Resume();
    EXPECT_EQ(ran.load(), 0);
}

TEST(MessageBoxCodes, RefusalIsNeverConsent)
{
    struct Case {
        std::int32_t flags;
        std::int32_t refusal;
    };
    // In these cases the low four bits settle the answer: 36 (0x24), 52 (0x34) and 0x124 end in 4
    // and give 7, 0x12 ends in 2 and gives 3, the rest give 2.
    for (const Case c : {Case{0, 2}, Case{48, 2}, Case{0x21, 2}, Case{0x12, 3}, Case{0x23, 2}, Case{36, 7},
                         Case{52, 7}, Case{0x124, 7}, Case{0x35, 2}})
        EXPECT_EQ(qvp::RefusalAnswer(c.flags), c.refusal) << "flags " << c.flags;
}

TEST(FileFilter, ParsesDescriptionAndPatternPairs)
{
    struct Case {
        const char* filter;
        std::vector<qvp::TFileFilter> expected;
    };
    // Descriptions and patterns alternate between bars. Blanks around a part are trimmed, a
    // description without a pattern part is dropped, and a pattern part holding no pattern becomes
    // "*".
    const std::vector<Case> cases = {
        {"CSV (*.csv)|*.csv", {{"CSV (*.csv)", {"*.csv"}}}},
        {"MCE (*.mce) | *.mce", {{"MCE (*.mce)", {"*.mce"}}}},
        {"Survey (*.qvd;*.qvx)|*.qvd;*.qvx|All|*.*",
         {{"Survey (*.qvd;*.qvx)", {"*.qvd", "*.qvx"}}, {"All", {"*.*"}}}},
        {"Text|*.txt|Dangling", {{"Text", {"*.txt"}}}},
        {"Empty|;", {{"Empty", {"*"}}}},
        {"", {}},
        {"   ", {}},
    };
    for (const auto& c : cases) {
        const auto got = qvp::ParseFileFilter(c.filter);
        // Stops here on a different count, as the loop indexes both lists by the size of one.
        ASSERT_EQ(got.size(), c.expected.size()) << c.filter;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].Description, c.expected[i].Description) << c.filter;
            EXPECT_EQ(got[i].Patterns, c.expected[i].Patterns) << c.filter;
        }
    }
}
