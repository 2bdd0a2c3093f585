/*
 * Derives clock time from real time divided by a scale, and lets transports hold it or cap it.
 * Each operation first moves the time on through AdvanceLocked, which asks RoomUsLocked how far it
 * may go. SleepMs and Poll turn the clock time left into a real wait, and look again when
 * ChangedLocked wakes them after a gate, scale or free-run change. Methods ending in Locked need
 * mutex_ held by the caller.
 */
#include "tests/support/ScaledClock.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <utility>

#include <poll.h>

#include "platform/Wakeup.h"

namespace {

std::int64_t ScaledClockRealUs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

int ScaledClockPollOnce(pollfd* fds, std::size_t count, const timespec* wait)
{
    for (;;) {
        const int r = ::ppoll(fds, static_cast<nfds_t>(count), wait, nullptr);
        if (r >= 0 || errno != EINTR) return r;
    }
}

}  // namespace

TGatedScaledClock::TGatedScaledClock(double scale)
    : scale_(scale > 0.0 ? scale : 1.0), wakeup_(std::make_shared<qvp::TWakeup>())
{
    // On from the steady clock's time, so that times taken before still come first.
    nowUs_ = qvp::SteadyClock().TickMs() * 1000;
    lastRealUs_ = ScaledClockRealUs();
    MarkEpoch(nowUs_ / 1000);
}

// Gives the earliest limit in microseconds: limits of 500 and 300 ms give 300000. One hold
// outweighs all limits and gives none, while free running ignores both; with no gates the room is
// unbounded.
std::optional<std::uint64_t> TGatedScaledClock::RoomUsLocked() const
{
    std::optional<std::uint64_t> room = UINT64_MAX;
    if (free_) return room;
    for (const auto& [transport, gate] : gates_) {
        if (gate.hold) return std::nullopt;
        if (gate.limitMs) room = std::min(*room, *gate.limitMs * 1000);
    }
    return room;
}

void TGatedScaledClock::AdvanceLocked()
{
    const std::int64_t realUs = ScaledClockRealUs();
    const double elapsedUs = static_cast<double>(realUs - lastRealUs_) / scale_;
    // Moved on even while the time stands, so a held stretch is dropped and does not arrive as one
    // jump on release.
    lastRealUs_ = realUs;
    const std::optional<std::uint64_t> room = RoomUsLocked();
    if (!room || *room <= nowUs_) return;
    // At scale 0.1, 50 real ms count as 500 clock ms, cut off at the room. The check above also
    // keeps a limit already behind from pulling the time back.
    nowUs_ = std::min(*room, nowUs_ + static_cast<std::uint64_t>(elapsedUs));
}

void TGatedScaledClock::ChangedLocked()
{
    // The wakeup is replaced before the old one is signalled, so present polls wake and later ones
    // start with an unraised one. Polls still using the old one keep it alive through their shared
    // pointer.
    std::exchange(wakeup_, std::make_shared<qvp::TWakeup>())->Signal();
    changed_.notify_all();
}

std::uint64_t TGatedScaledClock::TickUs()
{
    std::lock_guard lock(mutex_);
    AdvanceLocked();
    return nowUs_;
}

void TGatedScaledClock::SleepMs(std::uint64_t ms)
{
    std::unique_lock lock(mutex_);
    AdvanceLocked();
    const std::uint64_t untilUs = nowUs_ + ms * 1000;
    while (nowUs_ < untilUs) {
        const std::optional<std::uint64_t> room = RoomUsLocked();
        if (!room || *room <= nowUs_) {
            // No time-out here: while the time stands, only a change of gates, scale or free
            // running can move it.
            changed_.wait(lock);
        } else {
            const std::uint64_t leftUs = std::min(untilUs, *room) - nowUs_;
            // Scaled to real time and rounded up: 2 clock ms left at scale 0.1 wait 200 real µs.
            // An early wake does no harm, as the loop checks the clock again.
            changed_.wait_for(lock, std::chrono::microseconds(
                                        static_cast<std::int64_t>(std::ceil(static_cast<double>(leftUs) * scale_))));
        }
        AdvanceLocked();
    }
}

int TGatedScaledClock::Poll(pollfd* fds, std::size_t count, std::uint64_t ms)
{
    // An endless wait has no deadline to scale, so it bypasses the gates and the wakeup.
    if (ms == Forever) return ScaledClockPollOnce(fds, count, nullptr);
    const std::uint64_t startUs = TickUs();
    for (;;) {
        std::shared_ptr<qvp::TWakeup> wakeup;
        double realNs = -1.0;  // stood still: only a change of the gates moves the time on
        {
            std::lock_guard lock(mutex_);
            AdvanceLocked();
            // Taken under the same lock as the room, so a change made after the lock is released
            // signals this very wakeup and is not missed.
            wakeup = wakeup_;
            const std::uint64_t untilUs = startUs + ms * 1000;
            const std::optional<std::uint64_t> room = RoomUsLocked();
            if (untilUs <= nowUs_) {
                realNs = 0.0;  // its time is up (or it was given none): a look, not a wait
            } else if (room && *room > nowUs_) {
                realNs = std::ceil(static_cast<double>(std::min(untilUs, *room) - nowUs_) * 1000.0 * scale_);
            }
        }
        const int ready = wakeup->PollWith(fds, count, realNs);
        if (ready != 0) return ready;
        // Zero may mean just a gate change or a limit reached, so the clock decides. A 20 ms poll
        // with a limit 5 ms ahead waits those 5, then goes round again.
        if (TickUs() - startUs >= ms * 1000) return 0;
    }
}

void TGatedScaledClock::SetFree(bool free)
{
    std::lock_guard lock(mutex_);
    // Settles the time so far under the old setting before the new one counts.
    AdvanceLocked();
    free_ = free;
    ChangedLocked();
}

void TGatedScaledClock::SetScale(double scale)
{
    if (!(scale > 0.0)) return;
    std::lock_guard lock(mutex_);
    AdvanceLocked();
    scale_ = scale;
    ChangedLocked();
}

void TGatedScaledClock::Gate(const void* transport, bool hold, std::optional<std::uint64_t> limitMs)
{
    std::lock_guard lock(mutex_);
    TGate& gate = gates_[transport];
    // A repeat of the same gate wakes nobody.
    if (gate.hold == hold && gate.limitMs == limitMs) return;
    // The time so far passed under the gates as they were.
    AdvanceLocked();
    gate.hold = hold;
    gate.limitMs = limitMs;
    ChangedLocked();
}

void TGatedScaledClock::Ungate(const void* transport)
{
    std::lock_guard lock(mutex_);
    if (gates_.count(transport) == 0) return;
    AdvanceLocked();
    gates_.erase(transport);
    ChangedLocked();
}
