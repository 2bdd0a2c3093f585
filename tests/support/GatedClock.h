#pragma once
// A manual clock that can stop the next thread to sleep on it. Code sleeps
// on the clock only inside its wait loops, so a held thread is known to be
// waiting there: the test acts on it (raises the stop flag, pulls the cable)
// and then lets it go on. Events in a fixed order, without sleeps.
//
//   TGatedClock clock;
//   qvp::TClockOverride use{clock};
//   clock.HoldNextSleeper();
//   std::thread other([&] { if (clock.WaitForHeldSleeper()) { /* act */ } clock.Release(); });
//   /* the call that waits */
//   clock.Release();   // lets `other` go should the call end without waiting
//   other.join();
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/Clock.h"

class TGatedClock : public qvp::TManualClock {
public:
    using TManualClock::TManualClock;

    // Stops a thread marked by HoldNextSleeper until Release(), then
    // advances the clock as the manual clock does.
    void SleepMs(std::uint64_t ms) override;
    // The next thread to sleep on the clock stops there.
    void HoldNextSleeper();
    // Blocks until a thread is held (true) or Release() came first (false).
    bool WaitForHeldSleeper();
    // Lets a held thread go on; later sleepers are not stopped until the
    // next HoldNextSleeper, which may come at once.
    void Release();
    // Release and HoldNextSleeper at once: no sleep between the two passes
    // unheld, however late the test's thread runs.
    void ReleaseAndHoldNext();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool holding_ = false;
    bool held_ = false;
    std::uint64_t releases_ = 0;
};
