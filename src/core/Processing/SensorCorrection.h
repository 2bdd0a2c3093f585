#pragma once
// Sensor correction of one raw sample: temperature, the unit gravity vector,
// the inclination and the gravity tool face, from the accelerometer and
// temperature channels and a calibration record. The magnetometer terms of
// the record are not applied: this system feeds zero into those channels.
#include <array>

#include "core/Calibration/CalibrationRecord.h"
#include "core/Processing/ResultRecord.h"

// Source path shown in the library's error report.
inline constexpr const char* KR7ProcSource = "..\\lib\\common\\KR7Proc";

using TVector3 = std::array<double, 3>;

// Temperature, then per axis: remove the temperature polynomial (taken at the
// sensor voltage) and the offset, apply the matrix and, unless the record is
// linear only, the square and cube terms.
void ApplyCalibration(const CalibrationRecord& cal, const std::array<double, TResultRecord::RawSlots>& raw,
                      TVector3& accel, double& temperature);

// Blends each component with the value the unit-length condition gives it,
// normalises, and derives the inclination basis (acos of -g_z) and the
// gravity tool face.
void ComputeSampleAngles(const TVector3& accel, TVector3& gravity, double& inclinationBasis, double& gravityToolFace);

// Divides by the length unless it is 0; returns the length.
double NormaliseVector(TVector3& v);

// Fills temperature, gravity, inclination and gravity tool face of `sample`
// from its raw slots. An unexpected failure is shown as the library's error
// report and gives false; the outputs then hold what was written before it.
bool ProcessSample(TResultRecord& sample, const CalibrationRecord& cal);
