/*
 * Supplies a tick counter, calendar time derived from it, and descriptor waits timed by the same
 * counter. Clock() reads one atomic pointer and falls back to a steady clock made on first use.
 * The calendar rests on a tick and the wall time paired with it, and advances with the ticks. The
 * steady clock adds scaled real time to a base tick; a new scale moves that base and wakes the
 * waiters, which then recompute what is left.
 */
#include "platform/Clock.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <thread>
#include <utility>

#include <poll.h>

#include "platform/Wakeup.h"

namespace qvp {
namespace {

std::int64_t RealMicros()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

std::atomic<IClock*> gClock{nullptr};

// A signal restarts the call with the full wait, which lengthens nothing because the callers pass
// either a zero wait or no limit.
int PollOnce(pollfd* fds, std::size_t count, const timespec* wait)
{
    for (;;) {
        const int r = ::ppoll(fds, static_cast<nfds_t>(count), wait, nullptr);
        if (r >= 0 || errno != EINTR) return r;
    }
}

const timespec NoWait{0, 0};

std::int64_t WallMillis()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

void IClock::MarkEpoch(std::uint64_t tick)
{
    epochTick_ = tick;
    epochWallMs_ = WallMillis();
}

std::int64_t IClock::UnixMilliseconds()
{
    const std::uint64_t tick = TickMs();
    const std::uint64_t epoch = epochTick_.load();
    // Subtracting the smaller from the larger avoids unsigned wrap, so a tick set back before the
    // epoch gives a negative elapsed time.
    const std::int64_t elapsed = tick >= epoch ? static_cast<std::int64_t>(tick - epoch)
                                               : -static_cast<std::int64_t>(epoch - tick);
    return epochWallMs_.load() + elapsed;
}

std::int64_t IClock::UnixSeconds()
{
    const std::int64_t ms = UnixMilliseconds();
    // Rounds down below zero too: -1 ms gives -(1000 / 1000) = -1, and -1001 ms gives -(2000 /
    // 1000) = -2.
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

void IClock::SetUnixSeconds(std::int64_t unixSeconds)
{
    epochTick_ = TickMs();
    epochWallMs_ = unixSeconds * 1000;
}

int IClock::Poll(pollfd* fds, std::size_t count, std::uint64_t ms)
{
    if (ms == Forever) {
        SleepMs(0);
        return PollOnce(fds, count, nullptr);
    }
    const std::uint64_t start = TickMs();
    for (;;) {
        const int ready = PollOnce(fds, count, &NoWait);
        // The look comes before the time check, so even ms = 0 reports descriptors that are
        // already ready.
        if (ready != 0) return ready;
        if (TickMs() - start >= ms) return 0;
        SleepMs(1);
    }
}

TSteadyClock::TSteadyClock() : rescaled_(std::make_shared<TWakeup>())
{
    baseRealUs_ = RealMicros();
    MarkEpoch(0);
}

std::uint64_t TSteadyClock::TickMs()
{
    const double elapsedUs = static_cast<double>(RealMicros() - baseRealUs_.load());
    return baseTick_.load() + static_cast<std::uint64_t>(elapsedUs / scale_.load() / 1000.0);
}

std::uint64_t TSteadyClock::TickUs()
{
    // TickMs() is this divided by 1000, rounded down.
    const double elapsedUs = static_cast<double>(RealMicros() - baseRealUs_.load());
    return baseTick_.load() * 1000 + static_cast<std::uint64_t>(elapsedUs / scale_.load());
}

void TSteadyClock::SleepMs(std::uint64_t ms)
{
    const double realUs = static_cast<double>(ms) * 1000.0 * scale_.load();
    std::this_thread::sleep_for(std::chrono::microseconds(static_cast<std::int64_t>(realUs)));
}

void TSteadyClock::SetScale(double scale)
{
    // The negated comparison refuses NaN as well as zero and negatives.
    if (!(scale > 0.0)) return;
    // Read under the old scale and then made the new base, so the counter continues from the value
    // it had reached.
    const std::uint64_t now = TickMs();
    baseRealUs_ = RealMicros();
    baseTick_ = now;
    scale_ = scale;
    std::shared_ptr<TWakeup> old;
    {
        std::lock_guard lock(rescaledMutex_);
        old = std::exchange(rescaled_, std::make_shared<TWakeup>());
    }
    old->Signal();
}

std::shared_ptr<TWakeup> TSteadyClock::Rescaled()
{
    std::lock_guard lock(rescaledMutex_);
    return rescaled_;
}

int TSteadyClock::Poll(pollfd* fds, std::size_t count, std::uint64_t ms)
{
    const std::uint64_t start = TickMs();
    for (;;) {
        // Fetched before the scale is read: a change after this point signals the very object
        // waited on below.
        const std::shared_ptr<TWakeup> rescaled = Rescaled();
        double realNs = -1.0;
        if (ms != Forever) {
            const std::uint64_t elapsed = TickMs() - start;
            const std::uint64_t left = elapsed >= ms ? 0 : ms - elapsed;
            // Clock milliseconds to real nanoseconds: 20000 ms at scale 0.001 is 20000 * 1e6 *
            // 0.001 = 2e7 ns, or 20 ms.
            realNs = std::ceil(static_cast<double>(left) * 1e6 * scale_.load());
        }
        const int ready = rescaled->PollWith(fds, count, realNs);
        if (ready != 0) return ready;
        // Woken early (a new scale, or the real wait rounded short): measure again.
        if (ms != Forever && TickMs() - start >= ms) return 0;
    }
}

void TManualClock::SleepMs(std::uint64_t ms)
{
    now_ += ms;
}

TSteadyClock& SteadyClock()
{
    static TSteadyClock clock;
    return clock;
}

IClock& Clock()
{
    IClock* c = gClock.load();
    return c ? *c : SteadyClock();
}

void SetClock(IClock* clock) { gClock = clock; }

std::int64_t UnixNow() { return Clock().UnixSeconds(); }

TClockOverride::TClockOverride(IClock& clock) : previous_(gClock.load()) { SetClock(&clock); }
TClockOverride::~TClockOverride() { SetClock(previous_); }

}  // namespace qvp
