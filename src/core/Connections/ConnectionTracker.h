#pragma once
// Counts of the link's reads and the ticks of the last send and of the
// pending reply, for the status lamps. Ticks come from qvp::Clock() (64-bit
// milliseconds, no wrap).
#include <cstdint>
#include <string>

#include "common/MXLock.h"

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

    std::uint32_t SuccessfulReads();
    std::uint32_t FailedReads();
    std::uint32_t ConsecutiveFailures();
    std::uint32_t ConsecutiveSuccesses();

    // The clock's tick, never 0 (0 marks "none" in the fields below).
    static std::uint64_t NowTick();

private:
    TMutex TrackerMutex;
    std::uint32_t SuccessCount = 0;
    std::uint32_t FailureCount = 0;
    std::uint32_t ConsecutiveFailureCount = 0;
    std::uint32_t ConsecutiveSuccessCount = 0;
    std::uint64_t LastTransmission = 0;
    std::uint64_t ReplyDeadline = 0;
    std::uint64_t LastResult = 0;
};
