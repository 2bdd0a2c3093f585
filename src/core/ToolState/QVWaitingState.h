#pragma once
// Which tool request the program is waiting for: at most one of five.
#include "core/common/MXLock.h"

class TQVWaitingState {
public:
    enum TWaitingFor : int {
        AccelData = 0,
        LastGyroData = 1,
        StartMeasurement = 2,
        StopMeasurement = 3,
        StopSurvey = 4,
    };

    TQVWaitingState() = default;

    void ClearAll();
    // One of the kinds above; any other value changes nothing.
    void SetWaitingFor(int kind);
    void SetWaitingForAccelData();
    void SetWaitingForLastGyroData();
    void SetWaitingForStartMeasurement();
    void SetWaitingForStopMeasurement();
    void SetWaitingForStopSurvey();

    bool IsWaitingForAccelData();
    bool IsWaitingForLastGyroData();
    bool IsWaitingForStartMeasurement();
    bool IsWaitingForStopMeasurement();
    bool IsWaitingForStopSurvey();

private:
    void SetOnly(bool TQVWaitingState::*flag);

    TMutex WaitingMutex;
    bool WaitingForAccelData = false;
    bool WaitingForLastGyroData = false;
    bool WaitingForStartMeasurement = false;
    bool WaitingForStopMeasurement = false;
    bool WaitingForStopSurvey = false;
};
