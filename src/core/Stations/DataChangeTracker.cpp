/*
 * Records when a collection last changed in three forms, as wall-clock seconds, a millisecond tick
 * and a change stamp, and answers whether that is later than a value the caller kept. MarkChanged
 * updates all of them and the flag under one lock. No method clears the flag; only assignment from
 * an unmarked tracker does.
 */
#include "core/Stations/DataChangeTracker.h"

#include <ctime>

#include "core/common/ChangeStamp.h"
#include "platform/Clock.h"

TDataChangeTracker::TDataChangeTracker(const TDataChangeTracker& other)
{
    TMXLock guard(other.lock_);
    lastChangeTime_ = other.lastChangeTime_;
    lastChangeTick_ = other.lastChangeTick_;
    lastChangeStamp_ = other.lastChangeStamp_;
    changed_ = other.changed_;
}

TDataChangeTracker& TDataChangeTracker::operator=(const TDataChangeTracker& other)
{
    if (this == &other) return *this;
    std::int32_t time;
    std::uint32_t tick;
    std::uint64_t stamp;
    bool changed;
    {
        // The source lock is released before this object's own is taken, so opposite assignments
        // on two threads cannot block each other.
        TMXLock guard(other.lock_);
        time = other.lastChangeTime_;
        tick = other.lastChangeTick_;
        stamp = other.lastChangeStamp_;
        changed = other.changed_;
    }
    TMXLock guard(lock_);
    lastChangeTime_ = time;
    lastChangeTick_ = tick;
    lastChangeStamp_ = stamp;
    changed_ = changed;
    return *this;
}

void TDataChangeTracker::MarkChanged()
{
    TMXLock guard(lock_);
    lastChangeTime_ = static_cast<std::int32_t>(std::time(nullptr));
    // Keeps the low 32 bits, which wrap after about 49.7 days.
    lastChangeTick_ = static_cast<std::uint32_t>(qvp::Clock().TickMs());
    // Drawn while the lock is held, so of two racing calls the one that stores last also drew its
    // stamp last.
    lastChangeStamp_ = NextChangeStamp();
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

std::uint64_t TDataChangeTracker::GetLastChangeStamp() const
{
    TMXLock guard(lock_);
    return lastChangeStamp_;
}

bool TDataChangeTracker::ChangedSinceStamp(std::uint64_t stamp) const
{
    TMXLock guard(lock_);
    return lastChangeStamp_ > stamp;
}
