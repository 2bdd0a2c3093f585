/*
 * Holds one process-wide pointer to the calibration in use and makes copies of records under the
 * processing lock. The pointer is atomic and does not own its record, so the record must outlive
 * its time as the active one.
 */
#include "core/Calibration/ActiveCalibration.h"

#include <atomic>

namespace {
std::atomic<const CalibrationRecord*> ActiveCalibration{nullptr};
}  // namespace

const CalibrationRecord* GetActiveCalibration()
{
    return ActiveCalibration.load();
}

void SetActiveCalibration(const CalibrationRecord* record)
{
    ActiveCalibration.store(record);
}

void ClearActiveCalibration(const CalibrationRecord* record)
{
    // On a mismatch the exchange writes the current pointer into the local parameter only.
    ActiveCalibration.compare_exchange_strong(record, nullptr);
}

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
