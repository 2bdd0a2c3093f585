#pragma once
// What the survey program logs of the modem utility's hand-back socket
// besides the hand-back itself: any other line a local peer sends, escaped
// and bounded, and only so many a second per peer (a flood must not fill the
// disk); what is held back is told in one line per peer.
#include <cstddef>
#include <cstdint>

#include "core/Logging/LogRateLimit.h"
#include "platform/HandBackListener.h"

class TLogFile;

class THandBackLog {
public:
    explicit THandBackLog(const char* source) : Source(source) {}

    void Dropped(TLogFile& log, const qvp::THandBackListener::TMessage& message, std::uint64_t nowMs);
    // Tells the lines held back by peers whose period is over by `nowMs`.
    void Flush(TLogFile* log, std::uint64_t nowMs);
    const TLogRateLimit& Limit() const { return Limit_; }

private:
    void HeldBack(TLogFile& log, long peer, std::size_t lines);

    const char* Source;
    TLogRateLimit Limit_;
};
