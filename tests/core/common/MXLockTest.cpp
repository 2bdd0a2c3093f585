#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "core/common/MXLock.h"

TEST(MXLock, SameThreadTakesTheMutexAgainWithoutBlocking)
{
    TMutex m;
    // Whether another thread can take the mutex now, asked from that thread.
    const auto freeForOthers = [&] {
        bool got = false;
        std::thread([&] {
            got = m.try_lock();
            if (got) m.unlock();
        }).join();
        return got;
    };
    std::atomic<bool> otherGotIt{false};
    std::thread other;
    {
        TMXLock outer(m);
        {
            TMXLock inner(m);  // would deadlock on a plain mutex
            EXPECT_FALSE(freeForOthers());
        }
        // One lock is still held: another thread must not get in.
        EXPECT_FALSE(freeForOthers());
        other = std::thread([&] {
            TMXLock l(m);
            otherGotIt = true;
        });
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
