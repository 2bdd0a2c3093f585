#pragma once
// Counts of the link's reads and the ticks of the last send and of the
// pending reply, for the status lamps. Ticks come from qvp::Clock() (64-bit
// milliseconds, no wrap).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/common/MXLock.h"
#include "platform/Wakeup.h"

class TConnectionTracker {
public:
    static constexpr std::uint64_t NothingSentMs = 99999;

    TConnectionTracker();

    void Reset();
    void SetReplyDeadline(std::uint64_t deadline);
    void RecordReadSuccess();
    void RecordReadFailure();
    void RecordTx();

    bool IsAwaitingReply();
    bool IsLastReadOk();
    std::uint64_t MsSinceLastResult();
    std::uint64_t MsSinceLastTx();
    double SecondsToDeadline();
    std::string SecondsToDeadlineText();
    bool IsHealthy();
    // From now on, as long as it lives, `watcher` is raised by every change
    // the lamps show: a send, a read that starts, a read's result, a reset.
    // Nothing changes between those, so the lamps need no look meanwhile.
    void WatchActivity(const std::shared_ptr<qvp::TWakeup>& watcher);

    std::uint32_t SuccessfulReads();
    std::uint32_t FailedReads();
    std::uint32_t ConsecutiveFailures();
    std::uint32_t ConsecutiveSuccesses();

    // The clock's tick, never 0 (0 marks "none" in the fields below).
    static std::uint64_t NowTick();

private:
    // Under TrackerMutex.
    void RaiseWatchers();

    TMutex TrackerMutex;
    std::vector<std::weak_ptr<qvp::TWakeup>> Watchers;
    std::uint32_t SuccessCount = 0;
    std::uint32_t FailureCount = 0;
    std::uint32_t ConsecutiveFailureCount = 0;
    std::uint32_t ConsecutiveSuccessCount = 0;
    std::uint64_t LastTransmission = 0;
    std::uint64_t ReplyDeadline = 0;
    std::uint64_t LastResult = 0;
};
