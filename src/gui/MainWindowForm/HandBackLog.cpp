/*
 * Turns messages from the hand-back socket into warnings and a yes or no on reconnecting. Both
 * answers come from the same limiter, keyed by peer and by the caller's clock. Flush has to be
 * called from a timer, or the count for a peer gone quiet waits for its next message.
 */
#include "gui/MainWindowForm/HandBackLog.h"

#include <string>

#include "core/Logging/LogFile.h"
#include "core/common/TextEncoding.h"

void THandBackLog::Dropped(TLogFile& log, const qvp::THandBackListener::TMessage& message, std::uint64_t nowMs)
{
    const TLogRateLimit::TVerdict verdict = Limit_.Take(message.Peer, nowMs);
    // Earlier held-back lines are told first, even when this message is itself not logged.
    if (verdict.HeldBack > 0) HeldBack(log, message.Peer, verdict.HeldBack);
    if (!verdict.Log) return;
    const std::string text = PrintableBytes(message.Text, qvp::THandBackListener::MaxLineLength);
    log.Warn("Hand-Back Message Dropped: \"" + text + "\"" + (message.Cut ? "..." : ""), Source, __LINE__);
}

bool THandBackLog::HandBack(TLogFile& log, const qvp::THandBackListener::TMessage& message, std::uint64_t nowMs)
{
    const TLogRateLimit::TVerdict verdict = Limit_.Act(message.Peer, nowMs);
    if (verdict.HeldBack > 0) HeldBack(log, message.Peer, verdict.HeldBack);
    return verdict.Log;
}

bool THandBackLog::Flush(TLogFile* log, std::uint64_t nowMs)
{
    // A null log still flushes the limiter; only the notices are skipped.
    for (const auto& [peer, lines] : Limit_.Flush(nowMs))
        if (log) HeldBack(*log, peer, lines);
    return Limit_.FlushAct(nowMs);
}

void THandBackLog::HeldBack(TLogFile& log, long peer, std::size_t lines)
{
    // Peer 4711 with 12 lines gives "12 more lines from the peer not logged (process 4711)".
    const std::string from = peer > 0 ? "the peer not logged (process " + std::to_string(peer) + ")"
                             : peer == TLogRateLimit::Untold ? std::string("peers not logged")
                                                             : std::string("the peer not logged");
    log.Warn("Hand-Back Messages Dropped: " + std::to_string(lines) + " more lines from " + from, Source, __LINE__);
}
