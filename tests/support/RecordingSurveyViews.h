#pragma once
#include <atomic>

#include "core/MainServices/SurveyDataViews.h"

// The survey views: counts the recomputations and the forced refreshes.
class TRecordingSurveyViews : public ISurveyDataViews {
public:
    void ReapplyOffsets() override { ++Reapplied; }
    void RefreshViewsForced() override { ++Refreshed; }
    std::atomic<int> Reapplied = 0, Refreshed = 0;
};
