/*
 * Stops a sleeping thread until the test releases it, then advances the manual clock with the
 * mutex already let go. SleepMs raises held_ for WaitForHeldSleeper, and both wait on changed_;
 * releases_ counts up so each sleeper recognises its own release.
 */
#include "tests/support/GatedClock.h"

void TGatedClock::SleepMs(std::uint64_t ms)
{
    {
        std::unique_lock lock(mutex_);
        if (holding_) {
            held_ = true;
            changed_.notify_all();
            // Its own release, even when the next hold came before it woke.
            const std::uint64_t release = releases_;
            changed_.wait(lock, [this, release] { return releases_ != release; });
        }
    }
    TManualClock::SleepMs(ms);
}

void TGatedClock::HoldNextSleeper()
{
    std::lock_guard lock(mutex_);
    holding_ = true;
    held_ = false;
}

bool TGatedClock::WaitForHeldSleeper()
{
    std::unique_lock lock(mutex_);
    // Release leaves held_ as it is, so a caller waking late still learns that a sleeper was held.
    changed_.wait(lock, [this] { return held_ || !holding_; });
    return held_;
}

void TGatedClock::Release()
{
    {
        std::lock_guard lock(mutex_);
        holding_ = false;
        ++releases_;
    }
    changed_.notify_all();
}

void TGatedClock::ReleaseAndHoldNext()
{
    {
        std::lock_guard lock(mutex_);
        holding_ = true;
        held_ = false;
        ++releases_;
    }
    changed_.notify_all();
}
