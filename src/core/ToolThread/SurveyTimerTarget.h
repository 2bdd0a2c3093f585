#pragma once
// What the survey timer asks of the tool thread on each tick: the link's
// state, the two periodic requests and the end of a timed memory measurement.
class ISurveyTimerTarget {
public:
    virtual ~ISurveyTimerTarget() = default;

    virtual bool IsConnected() = 0;
    virtual void QueueSystemInfo() = 0;
    // At most one accelerometer request waits in the queue.
    virtual void QueueAccelData() = 0;
    virtual void FinishMemoryMeasurement() = 0;
};
