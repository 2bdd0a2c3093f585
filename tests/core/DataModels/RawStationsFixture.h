#pragma once
// A raw-station set over test settings and a calibration holder of its own,
// with the helpers its tests share.
#include <gtest/gtest.h>

#include "core/DataModels/CompassStation.h"
#include "core/DataModels/QVCalibration.h"
#include "core/DataModels/RawStations.h"
#include "core/Processing/QVDataProcessor.h"
#include "tests/core/DataModels/DataModelsFixture.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TempDir.h"

namespace dmtest {

inline const TPose Poses[] = {{25, 310, 140}, {31, 47, 20}, {12, 188, 275}, {40, 95, 60}, {8, 233, 310}};

// The azimuth a station's packet gives when processed with `cal` directly.
inline double DirectAzimuth(const TGyroDataModel& model, const qvsim::TSynthCalibration& cal)
{
    TResultType result;
    const CalibrationRecord record = proctest::ToRecord(cal);
    EXPECT_TRUE(TQVDataProcessor(record).Process(model, result, 52 * Deg, false, 0.0));
    return TStationOrientation::WrapFullTurn(result.GetAzimuth());
}

class RawStations : public ::testing::Test {
protected:
    void SetUp() override { ResetCompassStation(); }
    void TearDown() override { ResetCompassStation(); }

    // A cheap packet that is never solved (no calibration in these tests).
    static TGyroDataModel Packet(std::uint16_t number = 1)
    {
        qvsim::TSimGyro gyro;
        gyro.station = number;
        return ModelOf(gyro);
    }

    double CourseLength(std::int32_t number) const
    {
        TRawStation station;
        EXPECT_TRUE(set.GetStation(number, station)) << number;
        return station.GetCourseLength();
    }

    TTempDir data;
    TTestStationSettings settings;
    TQVCalibration holder{data.Path().string()};
    TCapturedLog log;
    TRawStations set{settings, holder, log.Log()};
    const qvsim::TSynthCalibration calA = proctest::RealisticCalibration();
    const qvsim::TSynthCalibration calB = OtherCalibration();
};

}  // namespace dmtest
