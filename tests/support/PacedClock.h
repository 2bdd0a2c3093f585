#pragma once
// The manual clock for a peer on a pseudo-terminal: each sleep on it also
// gives the peer's thread a moment of real time, so a reply arrives within
// the read's time-out on this clock however busy the machine is, while long
// pauses (an escape guard) pass at once.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/Clock.h"

class TPacedClock : public qvp::TManualClock {
public:
    using TManualClock::TManualClock;
    void SleepMs(std::uint64_t ms) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<std::uint64_t>(ms, 5)));
        if (!Held()) TManualClock::SleepMs(ms);
    }
    // While `held` says so, waiting threads keep polling but the time stands:
    // no time-out can pass while the peer has not read what the program wrote
    // (its stamps then follow the program's time, not the machine's load), or
    // while a command must stay inside its read until the test acts.
    void HoldWhile(std::function<bool()> held)
    {
        std::lock_guard lock(holdMutex_);
        holdWhen_ = std::move(held);
    }
    void Release() { HoldWhile(nullptr); }

private:
    bool Held()
    {
        std::lock_guard lock(holdMutex_);
        return holdWhen_ && holdWhen_();
    }
    std::mutex holdMutex_;
    std::function<bool()> holdWhen_;
};
