/*
 * Keeps the read and send history behind the status lamps, all of it under one mutex. A read
 * starts with SetReplyDeadline and ends with RecordReadSuccess or RecordReadFailure; LastResult
 * and ReplyDeadline together encode waiting, good and failed without a separate state field. Each
 * such change, like a send or a reset, signals the watchers before the lock is released.
 */
#include "core/Connections/ConnectionTracker.h"

#include "core/common/Convert.h"
#include "platform/Clock.h"

TConnectionTracker::TConnectionTracker() { Reset(); }

std::uint64_t TConnectionTracker::NowTick()
{
    const std::uint64_t now = qvp::Clock().TickMs();
    return now ? now : 1;
}

void TConnectionTracker::Reset()
{
    TMXLock lock(TrackerMutex);
    SuccessCount = FailureCount = ConsecutiveFailureCount = ConsecutiveSuccessCount = 0;
    LastTransmission = ReplyDeadline = LastResult = 0;
    RaiseWatchers();
}

void TConnectionTracker::WatchActivity(const std::shared_ptr<qvp::TWakeup>& watcher)
{
    TMXLock lock(TrackerMutex);
    Watchers.push_back(watcher);
}

void TConnectionTracker::RaiseWatchers()
{
    for (auto it = Watchers.begin(); it != Watchers.end();) {
        // The list holds weak pointers, so a watcher whose owner has gone is dropped here and
        // needs no unregistering.
        if (const auto watcher = it->lock()) {
            watcher->Signal();
            ++it;
        } else {
            it = Watchers.erase(it);
        }
    }
}

void TConnectionTracker::SetReplyDeadline(std::uint64_t deadline)
{
    TMXLock lock(TrackerMutex);
    // Zero means no result yet; with a non-zero deadline it makes IsAwaitingReply true.
    LastResult = 0;
    ReplyDeadline = deadline;
    RaiseWatchers();
}

void TConnectionTracker::RecordReadSuccess()
{
    TMXLock lock(TrackerMutex);
    ++SuccessCount;
    ++ConsecutiveSuccessCount;
    ConsecutiveFailureCount = 0;
    LastResult = NowTick();
    // One tick past the result marks success for IsLastReadOk: a success at 5000 compares 5000 <
    // 5001, a failure 5000 < 5000.
    ReplyDeadline = LastResult + 1;
    RaiseWatchers();
}

void TConnectionTracker::RecordReadFailure()
{
    TMXLock lock(TrackerMutex);
    ++FailureCount;
    ++ConsecutiveFailureCount;
    ConsecutiveSuccessCount = 0;
    LastResult = NowTick();
    ReplyDeadline = LastResult;
    RaiseWatchers();
}

void TConnectionTracker::RecordTx()
{
    TMXLock lock(TrackerMutex);
    LastTransmission = NowTick();
    RaiseWatchers();
}

bool TConnectionTracker::IsAwaitingReply()
{
    TMXLock lock(TrackerMutex);
    return LastResult == 0 && ReplyDeadline != 0;
}

bool TConnectionTracker::IsLastReadOk()
{
    TMXLock lock(TrackerMutex);
    // Also true while a reply is pending, as LastResult is then 0; false after a reset, when both
    // are 0.
    return LastResult < ReplyDeadline;
}

std::uint64_t TConnectionTracker::MsSinceLastResult()
{
    TMXLock lock(TrackerMutex);
    const std::uint64_t now = NowTick();
    return now >= LastResult ? now - LastResult : 0;
}

std::uint64_t TConnectionTracker::MsSinceLastTx()
{
    TMXLock lock(TrackerMutex);
    if (LastTransmission == 0) return NothingSentMs;
    const std::uint64_t now = NowTick();
    return now >= LastTransmission ? now - LastTransmission : 0;
}

double TConnectionTracker::SecondsToDeadline()
{
    TMXLock lock(TrackerMutex);
    const std::uint64_t now = NowTick();
    return now < ReplyDeadline ? static_cast<double>(ReplyDeadline - now) / 1000.0 : 0.0;
}

std::string TConnectionTracker::SecondsToDeadlineText() { return FloatFixedText(SecondsToDeadline(), 1, 3); }

bool TConnectionTracker::IsHealthy()
{
    TMXLock lock(TrackerMutex);
    // After 3 successes the third failure in a row ends health (3 < 3 is false); after 10
    // successes the fifth does.
    return SuccessCount > 0 && ConsecutiveFailureCount < SuccessCount && ConsecutiveFailureCount < 5;
}

std::uint32_t TConnectionTracker::SuccessfulReads()
{
    TMXLock lock(TrackerMutex);
    return SuccessCount;
}

std::uint32_t TConnectionTracker::FailedReads()
{
    TMXLock lock(TrackerMutex);
    return FailureCount;
}

std::uint32_t TConnectionTracker::ConsecutiveFailures()
{
    TMXLock lock(TrackerMutex);
    return ConsecutiveFailureCount;
}

std::uint32_t TConnectionTracker::ConsecutiveSuccesses()
{
    TMXLock lock(TrackerMutex);
    return ConsecutiveSuccessCount;
}
