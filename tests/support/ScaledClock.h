#pragma once
// Runs the program's clock `scale` real seconds per clock second for the
// life of the object, so protocol time-outs pass quickly over a real
// pseudo-terminal without changing their constants. The simulator's
// pseudo-terminals gate it: the time stands from a write of the program's
// until the simulator has read and answered it, and goes no further than the
// simulator's next due output until it has written it. So a wait for an
// answer cannot run out because the machine ran the simulator late; only
// silence the simulator chose passes at the scale. Header only for the
// gating: the test programs that include this link the simulator.
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/Clock.h"
#include "tests/sim/lib/SimPtyServer.h"
#include "tests/sim/lib/SimTimeGate.h"

namespace qvp {
class TWakeup;
}

// The clock itself: scaled real time that stands while a transport holds it
// and stops at the earliest limit transports gave.
class TGatedScaledClock : public qvp::IClock, public qvsim::ISimTimeGate {
public:
    explicit TGatedScaledClock(double scale);
    std::uint64_t TickMs() override { return TickUs() / 1000; }
    std::uint64_t TickUs() override;
    void SleepMs(std::uint64_t ms) override;
    int Poll(pollfd* fds, std::size_t count, std::uint64_t ms) override;
    // From now on (real seconds per clock second; > 0).
    void SetScale(double scale);

    void Gate(const void* transport, bool hold, std::optional<std::uint64_t> limitMs) override;
    void Ungate(const void* transport) override;
    // While a test holds the simulator's own thread on purpose (a source that
    // waits for the test's step), its gates say nothing of what it owes: the
    // time runs at the scale, as it would past a tool that is slow to measure.
    void SetFree(bool free);

private:
    struct TGate {
        bool hold = false;
        std::optional<std::uint64_t> limitMs;
    };
    // Moves the time on by the real time since the last look, as far as the gates let it.
    void AdvanceLocked();
    // The clock time up to which it may run now (none when held).
    std::optional<std::uint64_t> RoomUsLocked() const;
    void ChangedLocked();

    double scale_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::shared_ptr<qvp::TWakeup> wakeup_;  // raised, and replaced, at each change of the gates
    std::map<const void*, TGate> gates_;
    bool free_ = false;
    std::uint64_t nowUs_ = 0;
    std::int64_t lastRealUs_ = 0;
};

class TScaledClock {
public:
    explicit TScaledClock(double scale) : clock_(scale), previousGate_(qvsim::TSimPtyServer::SetTimeGate(&clock_)) {}
    ~TScaledClock() { qvsim::TSimPtyServer::SetTimeGate(previousGate_); }
    TScaledClock(const TScaledClock&) = delete;
    TScaledClock& operator=(const TScaledClock&) = delete;
    // A faster scale for a stretch that waits only through silence.
    void SetScale(double scale) { clock_.SetScale(scale); }
    void SetFree(bool free) { clock_.SetFree(free); }

private:
    TGatedScaledClock clock_;
    qvsim::ISimTimeGate* previousGate_;
    qvp::TClockOverride use_{clock_};
};
