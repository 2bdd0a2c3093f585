/*
 * Both snapshots copy a whole record while holding the one function-local mutex, so callers can
 * work on their copy after the lock is released.
 */
#include "common/ProcessingLock.h"

#include "common/KR7Calib.h"

TMutex& ProcessingMutex()
{
    static TMutex mutex;
    return mutex;
}

void SnapshotCalibration(const CalibrationRecord& source, CalibrationRecord& copy)
{
    TMXLock lock(ProcessingMutex());
    copy = source;
}

bool SnapshotActiveCalibration(CalibrationRecord& copy)
{
    TMXLock lock(ProcessingMutex());
    const CalibrationRecord* active = GetActiveCalibration();
    if (!active)
        return false;
    copy = *active;
    return true;
}
