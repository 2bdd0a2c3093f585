#include "platform/Clock.h"

#include <chrono>
#include <thread>

namespace qvp {
namespace {

std::int64_t RealMicros()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

std::atomic<IClock*> gClock{nullptr};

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
    const std::int64_t elapsed = tick >= epoch ? static_cast<std::int64_t>(tick - epoch)
                                               : -static_cast<std::int64_t>(epoch - tick);
    return epochWallMs_.load() + elapsed;
}

std::int64_t IClock::UnixSeconds()
{
    const std::int64_t ms = UnixMilliseconds();
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

void IClock::SetUnixSeconds(std::int64_t unixSeconds)
{
    epochTick_ = TickMs();
    epochWallMs_ = unixSeconds * 1000;
}

TSteadyClock::TSteadyClock()
{
    baseRealUs_ = RealMicros();
    MarkEpoch(0);
}

std::uint64_t TSteadyClock::TickMs()
{
    const double elapsedUs = static_cast<double>(RealMicros() - baseRealUs_.load());
    return baseTick_.load() + static_cast<std::uint64_t>(elapsedUs / scale_.load() / 1000.0);
}

void TSteadyClock::SleepMs(std::uint64_t ms)
{
    const double realUs = static_cast<double>(ms) * 1000.0 * scale_.load();
    std::this_thread::sleep_for(std::chrono::microseconds(static_cast<std::int64_t>(realUs)));
}

void TSteadyClock::SetScale(double scale)
{
    if (!(scale > 0.0)) return;
    const std::uint64_t now = TickMs();
    baseRealUs_ = RealMicros();
    baseTick_ = now;
    scale_ = scale;
}

void TManualClock::SleepMs(std::uint64_t ms)
{
    now_ += ms;
    std::this_thread::yield();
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
