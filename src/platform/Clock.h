#pragma once
// The one clock every time-out, deadline and protocol sleep goes through.
// Tests replace it (a manual clock) or scale it, so that waits of 5 to 25 s
// run in milliseconds without touching the constants of the protocol.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

struct pollfd;

namespace qvp {

class TWakeup;

class IClock {
public:
    // No time limit for Poll.
    static constexpr std::uint64_t Forever = UINT64_MAX;

    virtual ~IClock() = default;
    // Milliseconds on a steady 64-bit counter that never wraps.
    virtual std::uint64_t TickMs() = 0;
    // The same counter in microseconds, for pacing finer than a millisecond;
    // a clock that moves in whole milliseconds gives TickMs() x 1000.
    virtual std::uint64_t TickUs() { return TickMs() * 1000; }
    virtual void SleepMs(std::uint64_t ms) = 0;
    // Waits until one of `fds` has an event it asks for (a port turned
    // readable, a TWakeup raised) or `ms` of this clock have passed
    // (Forever: no limit). Returns how many descriptors have events (their
    // revents set), 0 when the time ran out, -1 on an error (errno). This
    // one, for clocks that move only when slept on, looks at the descriptors
    // and sleeps one millisecond on the clock between looks, as a polling
    // loop would; with no limit it visits SleepMs(0) once and then blocks
    // on the descriptors alone, moving no time.
    virtual int Poll(pollfd* fds, std::size_t count, std::uint64_t ms);

    // Calendar time that follows this clock: the wall time when the clock
    // was made plus the ticks since, in Unix seconds. A scaled or manual
    // clock moves it as it moves every wait, so time stamps and the tool's
    // time agree with the time-outs.
    std::int64_t UnixSeconds();
    std::int64_t UnixMilliseconds();
    // From now on the calendar reads `unixSeconds` (tests that need a known date).
    void SetUnixSeconds(std::int64_t unixSeconds);

protected:
    // Derived constructors name the tick at which the wall time was taken.
    void MarkEpoch(std::uint64_t tick);

private:
    std::atomic<std::int64_t> epochWallMs_{0};
    std::atomic<std::uint64_t> epochTick_{0};
};

// Real steady clock. With a scale below 1 the clock runs faster than real
// time: a 20,000 ms sleep at scale 0.001 takes 20 ms of real time and the
// tick advances 20,000 ms.
class TSteadyClock : public IClock {
public:
    TSteadyClock();
    std::uint64_t TickMs() override;
    std::uint64_t TickUs() override;
    void SleepMs(std::uint64_t ms) override;
    void SetScale(double scale);  // real seconds per clock second; > 0
    double Scale() const { return scale_.load(); }
    // Blocks in poll() for the real time that `ms` takes at the current
    // scale; a change of scale wakes every waiter to measure again.
    int Poll(pollfd* fds, std::size_t count, std::uint64_t ms) override;

private:
    std::shared_ptr<TWakeup> Rescaled();

    std::atomic<double> scale_{1.0};
    // Raised, and replaced by a fresh one, whenever the scale changes.
    std::mutex rescaledMutex_;
    std::shared_ptr<TWakeup> rescaled_;
    // Tick continuity across scale changes.
    std::atomic<std::uint64_t> baseTick_{0};
    std::atomic<std::int64_t> baseRealUs_{0};
};

// A clock that moves only when told to (or when someone sleeps on it).
class TManualClock : public IClock {
public:
    explicit TManualClock(std::uint64_t start = 1000) : now_(start) { MarkEpoch(start); }
    std::uint64_t TickMs() override { return now_.load(); }
    // Sleeping advances the clock and returns at once. It does not yield: on a
    // busy machine a yield gives the core away for a time slice, and code that
    // waits in 1 ms steps took real seconds for each second of a silent link.
    // Threads that must meet at a point of a wait use a clock that holds them.
    void SleepMs(std::uint64_t ms) override;
    void Advance(std::uint64_t ms) { now_ += ms; }
    void Set(std::uint64_t ms) { now_ = ms; }

private:
    std::atomic<std::uint64_t> now_;
};

// The process-wide clock (a TSteadyClock unless a test installed another).
IClock& Clock();
// Clock().UnixSeconds(): the calendar time every time stamp of the program uses.
std::int64_t UnixNow();
TSteadyClock& SteadyClock();
// Installs a clock for the whole process; nullptr restores the steady clock.
// The caller keeps ownership and must restore before destroying it.
void SetClock(IClock* clock);

// Restores the previous clock when it goes out of scope (tests).
class TClockOverride {
public:
    explicit TClockOverride(IClock& clock);
    ~TClockOverride();
    TClockOverride(const TClockOverride&) = delete;
    TClockOverride& operator=(const TClockOverride&) = delete;

private:
    IClock* previous_;
};

}  // namespace qvp
