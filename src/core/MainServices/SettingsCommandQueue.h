#pragma once
// What the settings presenter asks of the tool thread: the tool's survey
// parameters brought up to date, the offset wizard queued, measurements
// started by the auto-timer and the connection views refreshed. Each
// queueing call returns at once.
class ISettingsCommandQueue {
public:
    virtual ~ISettingsCommandQueue() = default;

    virtual void QueueUpdateSurveySettings() = 0;
    virtual void QueueInclinationOffset() = 0;
    virtual void QueueToolFaceOffset() = 0;
    // Takes the depth current when the start runs: no one pressed for it.
    virtual void QueueAutoWirelineMeasurement() = 0;
    // User-interface thread; nothing is sent to the tool.
    virtual void StartMemoryMeasurement() = 0;
    // The survey views refreshed on the user-interface thread; the caller waits.
    virtual void RefreshConnectionViews() = 0;
};
