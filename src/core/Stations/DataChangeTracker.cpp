#include "Stations/DataChangeTracker.h"

#include <ctime>

#include "platform/Clock.h"

TDataChangeTracker::TDataChangeTracker(const TDataChangeTracker& other)
{
    TMXLock guard(other.lock_);
    lastChangeTime_ = other.lastChangeTime_;
    lastChangeTick_ = other.lastChangeTick_;
    changed_ = other.changed_;
}

TDataChangeTracker& TDataChangeTracker::operator=(const TDataChangeTracker& other)
{
    if (this == &other) return *this;
    std::int32_t time;
    std::uint32_t tick;
    bool changed;
    {
        TMXLock guard(other.lock_);
        time = other.lastChangeTime_;
        tick = other.lastChangeTick_;
        changed = other.changed_;
    }
    TMXLock guard(lock_);
    lastChangeTime_ = time;
    lastChangeTick_ = tick;
    changed_ = changed;
    return *this;
}

void TDataChangeTracker::MarkChanged()
{
    TMXLock guard(lock_);
    lastChangeTime_ = static_cast<std::int32_t>(std::time(nullptr));
    lastChangeTick_ = static_cast<std::uint32_t>(qvp::Clock().TickMs());
    changed_ = true;
}

std::int32_t TDataChangeTracker::GetLastChangeTime() const
{
    TMXLock guard(lock_);
    return lastChangeTime_;
}

std::uint32_t TDataChangeTracker::GetLastChangeTick() const
{
    TMXLock guard(lock_);
    return lastChangeTick_;
}

bool TDataChangeTracker::IsChanged() const
{
    TMXLock guard(lock_);
    return changed_;
}

bool TDataChangeTracker::ChangedSince(std::int32_t time) const
{
    TMXLock guard(lock_);
    return lastChangeTime_ > time;
}
