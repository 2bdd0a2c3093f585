#pragma once
// The one lock of the sample processing. The active calibration record is
// read by the processing on whichever thread measures or reprocesses, and is
// replaced in place when another calibration is loaded; both happen under this
// lock, so a sample never sees half of one calibration and half of another.
#include "core/Calibration/CalibrationRecord.h"
#include "core/common/MXLock.h"

// The process-wide active calibration read by the sample processing; null
// until an item is made active.
const CalibrationRecord* GetActiveCalibration();
void SetActiveCalibration(const CalibrationRecord* record);
// Clears the active calibration only when it is `record`.
void ClearActiveCalibration(const CalibrationRecord* record);

TMutex& ProcessingMutex();

// Copies `source` under the processing lock.
void SnapshotCalibration(const CalibrationRecord& source, CalibrationRecord& copy);

// Copies the active calibration under the processing lock; false (and `copy`
// untouched) when none is active.
bool SnapshotActiveCalibration(CalibrationRecord& copy);
