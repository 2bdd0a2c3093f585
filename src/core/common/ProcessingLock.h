#pragma once
// The one lock of the sample processing. The active calibration record is
// read by the processing on whichever thread measures or reprocesses, and is
// replaced in place when another calibration is loaded; both happen under this
// lock, so a sample never sees half of one calibration and half of another.
#include "common/CalibrationRecord.h"
#include "common/MXLock.h"

TMutex& ProcessingMutex();

// Copies `source` under the processing lock.
void SnapshotCalibration(const CalibrationRecord& source, CalibrationRecord& copy);

// Copies the active calibration under the processing lock; false (and `copy`
// untouched) when none is active.
bool SnapshotActiveCalibration(CalibrationRecord& copy);
