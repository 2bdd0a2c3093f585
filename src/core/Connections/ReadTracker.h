#pragma once
// Records the outcome of one timed read in the tracker when it goes out of
// scope: a failure unless Succeeded() was called.
#include "core/Connections/ConnectionTracker.h"

class TReadTracker {
public:
    explicit TReadTracker(TConnectionTracker& tracker) : Tracker(tracker) {}
    ~TReadTracker()
    {
        if (Success)
            Tracker.RecordReadSuccess();
        else
            Tracker.RecordReadFailure();
    }
    TReadTracker(const TReadTracker&) = delete;
    TReadTracker& operator=(const TReadTracker&) = delete;

    void Succeeded() { Success = true; }

private:
    TConnectionTracker& Tracker;
    bool Success = false;
};
