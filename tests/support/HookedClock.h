#pragma once
// A manual clock that runs a test's check on the thread that sleeps, before
// the time moves on: the check acts at a known point of the waiting code
// (between two of its looks at the link), whatever the scheduler does with
// the test's own threads.
//
//   THookedClock clock;
//   clock.OnSleep([&] { if (attempts() >= 3) Stop(); });
//   /* the call that waits */
//   clock.OnSleep(nullptr);   // before what the check touches goes
#include <cstdint>
#include <functional>
#include <mutex>

#include "platform/Clock.h"

class THookedClock : public qvp::TManualClock {
public:
    using TManualClock::TManualClock;

    void SleepMs(std::uint64_t ms) override
    {
        std::function<void()> hook;
        {
            std::lock_guard lock(mutex_);
            hook = hook_;
        }
        if (hook) hook();
        TManualClock::SleepMs(ms);
    }
    void OnSleep(std::function<void()> hook)
    {
        std::lock_guard lock(mutex_);
        hook_ = std::move(hook);
    }

private:
    std::mutex mutex_;
    std::function<void()> hook_;
};
