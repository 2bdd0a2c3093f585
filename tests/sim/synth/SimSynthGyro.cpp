/*
 * Fills the contents of gyro and accelerometer packets with what MakeSyntheticStation computes for
 * a calibration and a pose, each flip anew from a copy of the stored pose, so that flips can be
 * asked for in any order without affecting one another.
 */
#include "tests/sim/synth/SimSynthGyro.h"

#include <algorithm>

namespace qvsim {

TSimSynthGyro::TSimSynthGyro(const TSynthCalibration& calibration, const TSynthPose& pose)
    : Calibration(calibration), Pose(pose)
{
}

TSimGyro TSimSynthGyro::Flip(const TSimMeasurement& measurement, int flip, bool final)
{
    TSynthPose pose = Pose;
    // A flip number below 1 counts as 1; without the lower bound, -1 would become 65535 flips in
    // the 16-bit field.
    pose.flips = static_cast<std::uint16_t>(std::max(flip, 1));
    const TSynthStation station = MakeSyntheticStation(Calibration, pose);
    // Only what the generator's own packet carries; every other field is 0 as there.
    TSimGyro g;
    g.word10 = 0;
    g.byte14 = 0;
    g.values58 = {};
    g.values66 = {};
    g.values82 = {};
    g.values90 = {};
    g.encoderSpread = 0;
    g.values122 = {};
    g.word146 = 0;
    g.type = final ? 'N' : 'n';
    g.station = measurement.station;
    // The time is the measurement's start, so its flips share one timestamp.
    g.timestamp = measurement.startTime;
    g.indexer = station.indexer;
    g.flipCount = pose.flips;
    g.resultFlipCount = station.resultFlips;
    g.binCounts = station.binCounts;
    g.gyroSums1 = station.sumsA;
    g.gyroSums2 = station.sumsB;
    g.accelSums = station.accelCounts;
    g.temperature = station.temperatureWord;
    return g;
}

TSimAccel SynthAccel(const TSynthCalibration& calibration, const TSynthPose& pose)
{
    const TSynthStation station = MakeSyntheticStation(calibration, pose);
    TSimAccel accel;
    accel.first = station.accelCounts;
    accel.second = station.accelCounts;
    accel.temperature = station.temperatureWord;
    return accel;
}

}  // namespace qvsim
