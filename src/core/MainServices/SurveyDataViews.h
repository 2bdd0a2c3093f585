#pragma once
// The survey's views as the settings presenter updates them: every raw
// station computed again with the current offsets, and every view refilled.
// Either may be called from any thread.
class ISurveyDataViews {
public:
    virtual ~ISurveyDataViews() = default;

    virtual void ReapplyOffsets() = 0;
    virtual void RefreshViewsForced() = 0;
};
