// The thread base of the tool thread and the workers.
#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Thread.h"

namespace {

// Counts runs of the body and turns of its loop, so that a test can see that the body ran once and
// is still turning.
class TCountingThread : public qvp::TThread {
public:
    // Stops and joins here, while the members below still exist: a body still turning would
    // otherwise count into atomics already destroyed.
    ~TCountingThread() override
    {
        Terminate();
        WaitFor();
    }
    std::atomic<int> Bodies{0};
    std::atomic<int> Turns{0};
    std::atomic<bool> Throw{false};
    // Not atomic: the body writes it before its first turn, and tests read it only after WaitFor.
    std::thread::id BodyThread;

protected:
    void Execute() override
    {
        BodyThread = std::this_thread::get_id();
        ++Bodies;
        if (Throw) throw std::runtime_error("left the body");
        while (!Terminated()) {
            ++Turns;
            std::this_thread::yield();
        }
    }
};

}  // namespace

TEST(Thread, StartsOnceOnItsOwnThreadAndEndsOnRequest)
{
    TCountingThread t;
    EXPECT_FALSE(t.IsStarted());
    t.WaitFor();  // nothing to wait for
    t.Start();
    // The second Start must not run the body again; Bodies is checked to be 1 below.
    t.Start();
    while (t.Turns == 0) std::this_thread::yield();
    EXPECT_FALSE(t.IsFinished());
    t.Terminate();
    // Two waiters at once both return only after the body did.
    std::thread other([&] {
        t.WaitFor();
        EXPECT_TRUE(t.IsFinished());
    });
    t.WaitFor();
    other.join();
    EXPECT_TRUE(t.IsFinished());
    EXPECT_EQ(t.Bodies.load(), 1);
    EXPECT_NE(t.BodyThread, std::this_thread::get_id());
    EXPECT_EQ(t.ThreadId(), t.BodyThread);
    EXPECT_FALSE(t.FatalException());
}

TEST(Thread, AnExceptionLeavingTheBodyIsKeptNotFatal)
{
    TCountingThread t;
    t.Throw = true;
    t.Start();
    t.WaitFor();
    // The exception is kept on the thread object, so it can be rethrown here, on the waiting
    // thread.
    ASSERT_TRUE(t.FatalException());
    try {
        std::rethrow_exception(t.FatalException());
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "left the body");
    }
}
