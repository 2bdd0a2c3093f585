#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "common/MXLock.h"

TEST(MXLock, SameThreadTakesTheMutexAgainWithoutBlocking)
{
    TMutex m;
    std::atomic<bool> otherGotIt{false};
    std::thread other;
    {
        TMXLock outer(m);
        {
            TMXLock inner(m);  // would deadlock on a plain mutex
        }
        // One lock is still held: another thread must not get in.
        other = std::thread([&] {
            TMXLock l(m);
            otherGotIt = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_FALSE(otherGotIt.load());
    }
    other.join();
    EXPECT_TRUE(otherGotIt.load());
}

TEST(MXLock, CopyOfAGuardedObjectHasItsOwnMutex)
{
    struct Guarded {
        TMutex mutex;
        int value = 1;
    } a;
    TMXLock hold(a.mutex);
    Guarded b = a;  // copying must not copy the lock state
    std::atomic<bool> locked{false};
    std::thread t([&] {
        TMXLock l(b.mutex);
        locked = true;
    });
    t.join();
    EXPECT_TRUE(locked.load());
    EXPECT_EQ(b.value, 1);
}
