/*
 * Keeps five flags behind one mutex. The setters go through SetOnly, which clears all five and
 * then raises one; each getter reads a single flag under the same mutex.
 */
#include "core/ToolState/QVWaitingState.h"

void TQVWaitingState::ClearAll()
{
    TMXLock lock(WaitingMutex);
    WaitingForAccelData = false;
    WaitingForLastGyroData = false;
    WaitingForStartMeasurement = false;
    WaitingForStopMeasurement = false;
    WaitingForStopSurvey = false;
}

void TQVWaitingState::SetOnly(bool TQVWaitingState::*flag)
{
    // ClearAll has let go of the mutex before WriteLocked uses it, so a reader in between can find
    // no flag set.
    ClearAll();
    WriteLocked(WaitingMutex, this->*flag, true);
}

void TQVWaitingState::SetWaitingFor(int kind)
{
    // SetWaitingFor(3) leaves only WaitingForStopMeasurement raised. SetWaitingFor(7) reaches the
    // default branch, which skips ClearAll as well, so a flag raised earlier stays up.
    switch (kind) {
    case AccelData: SetWaitingForAccelData(); break;
    case LastGyroData: SetWaitingForLastGyroData(); break;
    case StartMeasurement: SetWaitingForStartMeasurement(); break;
    case StopMeasurement: SetWaitingForStopMeasurement(); break;
    case StopSurvey: SetWaitingForStopSurvey(); break;
    default: break;
    }
}

void TQVWaitingState::SetWaitingForAccelData() { SetOnly(&TQVWaitingState::WaitingForAccelData); }
void TQVWaitingState::SetWaitingForLastGyroData() { SetOnly(&TQVWaitingState::WaitingForLastGyroData); }
void TQVWaitingState::SetWaitingForStartMeasurement() { SetOnly(&TQVWaitingState::WaitingForStartMeasurement); }
void TQVWaitingState::SetWaitingForStopMeasurement() { SetOnly(&TQVWaitingState::WaitingForStopMeasurement); }
void TQVWaitingState::SetWaitingForStopSurvey() { SetOnly(&TQVWaitingState::WaitingForStopSurvey); }

bool TQVWaitingState::IsWaitingForAccelData() { return ReadLocked(WaitingMutex, WaitingForAccelData); }
bool TQVWaitingState::IsWaitingForLastGyroData() { return ReadLocked(WaitingMutex, WaitingForLastGyroData); }
bool TQVWaitingState::IsWaitingForStartMeasurement() { return ReadLocked(WaitingMutex, WaitingForStartMeasurement); }
bool TQVWaitingState::IsWaitingForStopMeasurement() { return ReadLocked(WaitingMutex, WaitingForStopMeasurement); }
bool TQVWaitingState::IsWaitingForStopSurvey() { return ReadLocked(WaitingMutex, WaitingForStopSurvey); }
