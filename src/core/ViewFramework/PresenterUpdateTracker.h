#pragma once
// When a view was last filled from its model. Models stamp their changes
// (TDataChangeTracker); a view refills only when its model changed after its
// last fill. The comparison uses change stamps, not whole seconds, so a
// change made in the same second as the last fill still refreshes the view.
// Any thread may read it; fills happen on the user-interface thread.
#include <cstdint>

#include "core/common/MXLock.h"

class TPresenterUpdateTracker {
public:
    TPresenterUpdateTracker() = default;
    TPresenterUpdateTracker(const TPresenterUpdateTracker&) = delete;
    TPresenterUpdateTracker& operator=(const TPresenterUpdateTracker&) = delete;
    virtual ~TPresenterUpdateTracker() = default;

    // The view shows the model as of now.
    void MarkUpdated();
    // The view shows the model as read from `fillStart` (a stamp taken before
    // the fill began): a change made while the fill ran still counts as new.
    void MarkUpdated(std::uint64_t fillStart);

    // Seconds since 1970 and the millisecond tick of the last fill; 0 before it.
    std::int32_t GetLastUpdateTime() const;
    std::uint32_t GetLastUpdateTick() const;
    // Change stamp of the last fill; 0 before it, so every model counts as
    // changed for a view that was never filled.
    std::uint64_t GetLastUpdateStamp() const;

protected:
    // The view lost what it showed (its rows were thrown away): the next
    // check must find the model changed.
    void MarkStale();

private:
    mutable TMutex mutex_;
    std::int32_t lastUpdateTime_ = 0;
    std::uint32_t lastUpdateTick_ = 0;
    std::uint64_t lastUpdateStamp_ = 0;
};
