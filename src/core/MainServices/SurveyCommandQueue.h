#pragma once
// What the survey buttons ask of the tool thread: the link's state, the
// survey and measurement commands queued for the tool, and the program's own
// record of memory measurements. Each queueing call returns at once.
class ISurveyCommandQueue {
public:
    virtual ~ISurveyCommandQueue() = default;

    virtual bool IsConnected() = 0;
    virtual void QueueStartWirelineSurvey() = 0;
    virtual void QueueStartMemorySurvey() = 0;
    virtual void QueueStopSurvey() = 0;
    virtual void QueueDownloadSurveyData() = 0;
    virtual void QueueStartWirelineMeasurement() = 0;
    virtual void QueueStopWirelineMeasurement() = 0;
    virtual void QueueLastGyroData() = 0;
    virtual void QueueAccelData() = 0;
    // User-interface thread; nothing is sent to the tool.
    virtual void StartMemoryMeasurement() = 0;
    virtual void FinishMemoryMeasurement() = 0;
};
