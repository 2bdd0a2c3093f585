#pragma once
// Change stamp of a data collection: views redraw only when it moved on.
#include <cstdint>

#include "core/common/MXLock.h"

class TDataChangeTracker {
public:
    TDataChangeTracker() = default;
    TDataChangeTracker(const TDataChangeTracker& other);
    TDataChangeTracker& operator=(const TDataChangeTracker& other);

    void MarkChanged();
    std::int32_t GetLastChangeTime() const;
    std::uint32_t GetLastChangeTick() const;
    bool IsChanged() const;
    // True when the last change is strictly later than `time` (seconds since 1970).
    bool ChangedSince(std::int32_t time) const;
    // The same against a change stamp (common/ChangeStamp.h): views compare
    // with these, so a change in the second of their last refresh still counts.
    std::uint64_t GetLastChangeStamp() const;
    bool ChangedSinceStamp(std::uint64_t stamp) const;

private:
    mutable TMutex lock_;
    std::int32_t lastChangeTime_ = 1;
    std::uint32_t lastChangeTick_ = 1;
    std::uint64_t lastChangeStamp_ = 1;
    bool changed_ = false;
};
