/*
 * Keeps the time, tick and change stamp of a view's last fill under one mutex; they are written
 * together but read under separate locks, so two getter calls may describe different fills.
 */
#include "core/ViewFramework/PresenterUpdateTracker.h"

#include <ctime>

#include "core/common/ChangeStamp.h"
#include "platform/Clock.h"

void TPresenterUpdateTracker::MarkUpdated() { MarkUpdated(NextChangeStamp()); }

void TPresenterUpdateTracker::MarkUpdated(std::uint64_t fillStart)
{
    TMXLock lock(mutex_);
    lastUpdateTime_ = static_cast<std::int32_t>(std::time(nullptr));
    // Only the low 32 bits are kept, so the tick wraps after about 49.7 days.
    lastUpdateTick_ = static_cast<std::uint32_t>(qvp::Clock().TickMs());
    lastUpdateStamp_ = fillStart;
}

std::int32_t TPresenterUpdateTracker::GetLastUpdateTime() const { return ReadLocked(mutex_, lastUpdateTime_); }

std::uint32_t TPresenterUpdateTracker::GetLastUpdateTick() const { return ReadLocked(mutex_, lastUpdateTick_); }

std::uint64_t TPresenterUpdateTracker::GetLastUpdateStamp() const { return ReadLocked(mutex_, lastUpdateStamp_); }

void TPresenterUpdateTracker::MarkStale()
{
    TMXLock lock(mutex_);
    lastUpdateTime_ = 0;
    lastUpdateTick_ = 0;
    lastUpdateStamp_ = 0;
}
