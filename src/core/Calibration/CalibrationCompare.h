#pragma once
// Comparison of two calibration records: their time stamps, then every
// coefficient the sensors use.
#include "core/Calibration/CalibrationRecord.h"

// 0 same calibration, 1 the second is newer, 2 the first is newer, 3 same
// time stamp but different contents.
int iCompareCalibration(const CalibrationRecord& first, const CalibrationRecord& second);

// True when the two numbers differ by more than a relative 1e-7.
bool SameValueRelative(double a, double b);
