#pragma once
// What a local peer of the modem utility's hand-back socket may cause to be
// written into the software log, in one budget: any line that is not the
// hand-back, escaped and bounded, the notices of what was held back, and the
// reconnect the hand-back asks for, at most one a period (a hand-back
// meanwhile joins it, and one more follows once the period is over). A flood
// must not fill the disk, from however many processes it comes.
#include <cstddef>
#include <cstdint>

#include "core/Logging/LogRateLimit.h"
#include "platform/HandBackListener.h"

class TLogFile;

class THandBackLog {
public:
    explicit THandBackLog(const char* source) : Source(source) {}

    void Dropped(TLogFile& log, const qvp::THandBackListener::TMessage& message, std::uint64_t nowMs);
    // The hand-back: true when the reconnect is to be asked for now.
    bool HandBack(TLogFile& log, const qvp::THandBackListener::TMessage& message, std::uint64_t nowMs);
    // Tells the lines held back by peers whose period is over by `nowMs`;
    // true when a joined reconnect is due now.
    bool Flush(TLogFile* log, std::uint64_t nowMs);
    const TLogRateLimit& Limit() const { return Limit_; }

private:
    void HeldBack(TLogFile& log, long peer, std::size_t lines);

    const char* Source;
    TLogRateLimit Limit_;
};
