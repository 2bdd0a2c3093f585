/*
 * Exercises TQVDataProcessor end to end: a pose in degrees is turned into a synthetic station
 * through a known calibration, packed by ToModel and handed to Process with angles in radians.
 * Processing with the same calibration should give the pose back, so the station itself holds the
 * expected values. The refusal tests check that the return value, the failure reason and the
 * zeroed solution fields agree, while the accelerometer outputs are still filled in. The last test
 * depends on shared state, the active calibration, which exists only as long as its TCalItem.
 */
#include <cmath>
#include <limits>
#include <numbers>

#include <gtest/gtest.h>

#include "core/PacketModels/GyroDataModel.h"
#include "core/Processing/CalItem.h"
#include "core/Processing/QVDataProcessor.h"
#include "tests/core/Processing/ProcessingFixture.h"


using namespace proctest;

namespace {

// The pose starts with inclination 25, azimuth 310, tool face 140 and latitude 52 degrees, so
// callers must pass 52 * Deg to Process to get that azimuth back. The closing 0 is the gyro noise,
// which lets the tests use tight tolerances.
qvsim::TSynthStation SampleStation()
{
    qvsim::TSynthPose pose{25, 310, 140, 52, 75, -1800, 8, 200, 0};
    return qvsim::MakeSyntheticStation(RealisticCalibration(), pose);
}

}  // namespace

// An unset latitude or starting azimuth never reaches the solve: the station
// is left unsolved with the reason in its result and in the software log.
TEST(DataProcessor, UnsetLatitudeOrStartingAzimuthIsRefusedWithAReason)
{
    const CalibrationRecord record = ToRecord(RealisticCalibration());
    const auto st = SampleStation();
    // NaN compares false with everything, so a plain "greater than the limit" check would let it
    // through; the cases cover it for both angles.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each case spoils one input and keeps the other usable or unused, so the reason can come from
    // one source only. Latitudes are in radians: 52.0 is far beyond pi / 2, about 1.571, and at pi
    // / 2 itself the horizontal earth rate that points north vanishes.
    struct Case {
        const char* name;
        double latitude;
        bool usePreferred;
        double preferred;
        std::string reason;
    } const cases[] = {
        {"latitude unset", TQVDataProcessor::NotSet, false, 0.0, "Latitude Not Set"},
        {"latitude unset, preferred used", TQVDataProcessor::NotSet, true, 1.0, "Latitude Not Set"},
        {"latitude at the pole", std::numbers::pi / 2, false, 0.0, "Latitude Out Of Range"},
        {"latitude in degrees by mistake", 52.0, false, 0.0, "Latitude Out Of Range"},
        {"latitude NaN", nan, false, 0.0, "Latitude Out Of Range"},
        {"starting azimuth unset", 52 * Deg, true, TQVDataProcessor::NotSet, "Starting Azimuth Not Set"},
        {"starting azimuth NaN", 52 * Deg, true, nan, "Starting Azimuth Not Set"},
    };
    for (const auto& c : cases) {
        TResultType r;
        // Starts as true so that the check below passes only if Process really returned false.
        bool solved = true;
        const std::string log = CaptureSoftwareLog(
            [&] { solved = TQVDataProcessor(record).Process(ToModel(st), r, c.latitude, c.usePreferred, c.preferred); });
        EXPECT_FALSE(solved) << c.name;
        EXPECT_FALSE(r.IsSolved()) << c.name;
        EXPECT_EQ(r.GetFailureReason(), c.reason) << c.name;
        EXPECT_NE(log.find("Gyro Sample Not Processed: " + c.reason), std::string::npos) << c.name << "\n" << log;
        EXPECT_EQ(r.GetAzimuth(), 0.0) << c.name;
        EXPECT_EQ(r.GetSolutionResidual(), 0.0) << c.name;
        EXPECT_EQ(r.GetEarthRateX(), 0.0) << c.name;
        // Inclination comes from the accelerometers, which need neither latitude nor starting
        // azimuth, so it survives the refusal.
        EXPECT_NEAR(r.GetInclination(), st.inclination, 1e-6) << c.name;
    }
}

TEST(DataProcessor, UnsetStartingAzimuthIsHarmlessWhenNotUsed)
{
    const CalibrationRecord record = ToRecord(RealisticCalibration());
    const auto st = SampleStation();
    TResultType r;
    const std::string log = CaptureSoftwareLog([&] {
        EXPECT_TRUE(TQVDataProcessor(record).Process(ToModel(st), r, 52 * Deg, false, TQVDataProcessor::NotSet));
    });
    EXPECT_TRUE(r.GetFailureReason().empty());
    EXPECT_EQ(log.find("Not Processed"), std::string::npos) << log;
    // Dividing by Deg turns the radian difference into degrees, so the limit is 0.01 degree.
    EXPECT_LT(std::fabs(AngleDiff(r.GetAzimuth(), st.azimuth)) / Deg, 0.01);
}

TEST(DataProcessor, NoResultFlipsGivesFalseWithAccelerometerOutputsAndZeroResidual)
{
    const qvsim::TSynthCalibration cal = RealisticCalibration();
    // The seventh value, the number of result flips, is 0 here instead of 8; this alone makes the
    // solve impossible.
    qvsim::TSynthPose pose{25, 310, 140, 52, 75, -1800, 0, 200, 0};
    const auto st = qvsim::MakeSyntheticStation(cal, pose);
    TResultType r;
    EXPECT_FALSE(TQVDataProcessor(ToRecord(cal)).Process(ToModel(st), r, 52 * Deg, false, 0.0));
    EXPECT_EQ(r.GetFailureReason(), "No Gyro Result In Packet");
    EXPECT_EQ(r.GetSolutionResidual(), 0.0);
    EXPECT_NEAR(r.GetInclination(), 25 * Deg, 1e-6);
    EXPECT_NEAR(AngleDiff(r.GetGravityToolFace(), 140 * Deg), 0.0, 1e-5);
    EXPECT_NEAR(r.GetTemperature(), st.temperature, 1e-9);
}

TEST(DataProcessor, AFailedSampleLeavesNoEarlierSolutionBehind)
{
    const CalibrationRecord record = ToRecord(RealisticCalibration());
    const auto st = SampleStation();
    TResultType r;
    ASSERT_TRUE(TQVDataProcessor(record).Process(ToModel(st), r, 52 * Deg, false, 0.0));
    // Without a nonzero azimuth at this point, the zero check after the failed call would prove
    // nothing.
    ASSERT_NE(r.GetAzimuth(), 0.0);
    EXPECT_FALSE(TQVDataProcessor(record).Process(ToModel(st), r, TQVDataProcessor::NotSet, false, 0.0));
    EXPECT_FALSE(r.IsSolved());
    EXPECT_EQ(r.GetAzimuth(), 0.0);
    EXPECT_EQ(r.GetGyroToolFace(), 0.0);
    EXPECT_EQ(r.GetSolutionResidual(), 0.0);
    // The same result object is used a third time: a success must also clear the reason left by
    // the failure.
    ASSERT_TRUE(TQVDataProcessor(record).Process(ToModel(st), r, 52 * Deg, false, 0.0));
    EXPECT_TRUE(r.GetFailureReason().empty());
}

TEST(DataProcessor, StoredPacketTextGivesTheSameStation)
{
    const CalibrationRecord record = ToRecord(RealisticCalibration());
    const auto st = SampleStation();
    const TGyroDataModel fromBytes = ToModel(st);
    const TGyroDataModel fromText(fromBytes.GetPacketText());
    TResultType a, b;
    ASSERT_TRUE(TQVDataProcessor(record).Process(fromBytes, a, 52 * Deg, false, 0.0));
    ASSERT_TRUE(TQVDataProcessor(record).Process(fromText, b, 52 * Deg, false, 0.0));
    // Compared exactly, not within a tolerance: both models go through the same computation, so
    // any difference would come from the trip through text.
    EXPECT_EQ(a.GetAzimuth(), b.GetAzimuth());
    EXPECT_EQ(a.GetInclination(), b.GetInclination());
}

TEST(DataProcessor, DefaultProcessorReadsTheActiveCalibrationWhileItLives)
{
    const auto st = SampleStation();
    // Reference values from a processor given its record explicitly, to be matched exactly by the
    // one that looks up the active calibration.
    TResultType expected;
    ASSERT_TRUE(TQVDataProcessor(ToRecord(RealisticCalibration())).Process(ToModel(st), expected, 52 * Deg, false, 0));
    {
        // The inner block sets the item's lifetime: its destruction at the closing brace is what
        // leaves no active calibration for the final call.
        TCalItem item;
        LoadItem(item, RealisticCalibration());
        item.MakeActive();
        TResultType r;
        ASSERT_TRUE(TQVDataProcessor().Process(ToModel(st), r, 52 * Deg, false, 0.0)) << r.GetFailureReason();
        EXPECT_EQ(r.GetAzimuth(), expected.GetAzimuth());
        EXPECT_EQ(r.GetSolutionResidual(), expected.GetSolutionResidual());
    }
    TResultType r;
    EXPECT_FALSE(TQVDataProcessor().Process(ToModel(st), r, 52 * Deg, false, 0.0));
    EXPECT_EQ(r.GetFailureReason(), "No Active Calibration");
}
