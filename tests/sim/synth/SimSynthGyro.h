#pragma once
// The simulated tool measuring a chosen orientation: its gyro packets and
// accelerometer packets carry the counts the synthetic generator computes
// for a pose and a calibration, so the program's whole processing chain can
// be checked against a known answer. The tool's calibration record comes
// from the same calibration (TSynthCalibration::RecordBytes).
#include "tests/sim/SyntheticStation.h"
#include "tests/sim/lib/SimTool.h"

namespace qvsim {

class TSimSynthGyro : public ISimGyroSource {
public:
    TSimSynthGyro(const TSynthCalibration& calibration, const TSynthPose& pose);
    // Flip k of a measurement carries the sums of k flips: an intermediate
    // 'n' with its partial sums, the final 'N' with all of them.
    TSimGyro Flip(const TSimMeasurement& measurement, int flip, bool final) override;

private:
    TSynthCalibration Calibration;
    TSynthPose Pose;
};

// An accelerometer packet's contents for the pose: both vectors hold the
// generator's counts, so 'A' and 'a' give the same reading.
TSimAccel SynthAccel(const TSynthCalibration& calibration, const TSynthPose& pose);

}  // namespace qvsim
