/*
 * Checks the step that turns accelerometer readings into a gravity direction, an inclination and a
 * tool face. The earlier tests hand volts straight to ProcessSample with a record that leaves them
 * unchanged, so the expected angles can be worked out by hand. The later ones give raw counts to
 * CalibrateSample, either from the synthetic station generator or written out, and alter terms and
 * flags of the record to see which take part. An unusable or absent calibration must return false
 * with a reason.
 */
#include <cmath>
#include <limits>
#include <numbers>

#include <gtest/gtest.h>

#include "core/Calibration/ActiveCalibration.h"
#include "core/Processing/QVDataProcessor.h"
#include "core/Processing/SensorCorrection.h"
#include "tests/core/Processing/ProcessingFixture.h"

using namespace proctest;

namespace {

constexpr double PiRad = std::numbers::pi;

// Corrected accelerometer = raw volts: identity matrix, no offsets, no
// temperature terms.
CalibrationRecord PassThroughRecord()
{
    qvsim::TSynthCalibration cal;
    cal.offsets = {0.0, 0.0, 0.0};
    cal.temperatureScale = 1.0;
    cal.temperatureOffset = 0.0;
    return ToRecord(cal);
}

// Fills the seven raw slots: three accelerometer values, three zeros and, last, the temperature,
// whose value has no effect under a record without temperature terms.
TResultRecord SampleOf(double x, double y, double z)
{
    TResultRecord r;
    r.Raw = {x, y, z, 0.0, 0.0, 0.0, 1.0};
    return r;
}

}  // namespace

TEST(SensorCorrection, AnglesAtTheAxesAndBeyondTheUnitSphere)
{
    // The blend of the last row by hand: x = 0.3 has partners whose squares
    // pass 1 (alt 0): 0.91 * 0.3; y and z: r = 0.1, (1 - 0.81) 0.9 + 0.81 sqrt(0.1).
    const double bx = 0.91 * 0.3;
    // The radicand is 1 - 0.09 - 0.81 = 0.1, and the weight of the square root is the component's
    // own square, 0.81. This gives about 0.4271 against 0.273 for x; dividing by the length, about
    // 0.6629, yields roughly (0.412, 0.644, 0.644) and an inclination near 49.9 degrees.
    const double byz = 0.19 * 0.9 + 0.81 * std::sqrt(0.1);
    const double bl = std::sqrt(bx * bx + 2 * byz * byz);
    struct Case {
        const char* name;
        TVector3 accel;
        TVector3 gravity;
        double inclination;
        double gravityToolFace;
    } const cases[] = {
        // sin(pi) is a tiny positive number: the tool face of a vertical tool is -pi/2.
        {"vertical", {0, 0, 1}, {0, 0, 1}, 0.0, -PiRad / 2},
        {"upside down", {0, 0, -1}, {0, 0, -1}, PiRad, 0.0},
        {"horizontal, x down", {1, 0, 0}, {1, 0, 0}, PiRad / 2, PiRad},
        {"horizontal, y down", {0, 1, 0}, {0, 1, 0}, PiRad / 2, PiRad / 2},
        {"horizontal, y up", {0, -1, 0}, {0, -1, 0}, PiRad / 2, -PiRad / 2},
        {"30 degrees, high side at +x", {-0.5, 0, std::sqrt(0.75)}, {-0.5, 0, std::sqrt(0.75)}, PiRad / 6, 0.0},
        {"partners past the sphere", {0.3, 0.9, 0.9}, {bx / bl, byz / bl, byz / bl}, std::acos(byz / bl),
         std::atan2(-bx / bl, -byz / bl) - PiRad / 2},
    };
    const CalibrationRecord cal = PassThroughRecord();
    for (const auto& c : cases) {
        TResultRecord r = SampleOf(c.accel[0], c.accel[1], c.accel[2]);
        ASSERT_TRUE(ProcessSample(r, cal)) << c.name;
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(r.Gravity[i], c.gravity[i], 1e-12) << c.name << " component " << i;
        EXPECT_NEAR(r.Inclination, c.inclination, 1e-12) << c.name;
        // Pi and -pi are the same tool face, so a plain subtraction could be off by a whole turn
        // where the directions agree.
        EXPECT_NEAR(AngleDiff(r.GravityToolFace, c.gravityToolFace), 0.0, 1e-12) << c.name;
    }
}

TEST(SensorCorrection, UnitVectorOnAnAxisComesThroughTheBlendExactly)
{
    // For x the blend is (1 - 1) * 1 + 1 * sqrt(1) = 1. For y and z the weight is 0 and the
    // component is 0, so they stay 0. The length is then exactly 1, which is why the check below
    // needs no tolerance.
    TResultRecord r = SampleOf(1.0, 0.0, 0.0);
    ASSERT_TRUE(ProcessSample(r, PassThroughRecord()));
    EXPECT_EQ(r.Gravity, (TVector3{1.0, 0.0, 0.0}));
}

TEST(SensorCorrection, ToolFaceIsMeasuredFromTheHighSideTowardsY)
{
    // Gravity tool face 0: the high side (opposite to gravity's cross-axial
    // part) lies along +x; 90 degrees: along -y.
    const CalibrationRecord cal = PassThroughRecord();
    const double s = std::sin(0.4), c = std::cos(0.4);
    for (const double tf : {0.0, 0.7, 1.9, 3.0, 4.4, 6.0}) {
        // high side h = (cos tf, -sin tf); gravity = -sin(inc) h + cos(inc) z
        TResultRecord r = SampleOf(-s * std::cos(tf), s * std::sin(tf), c);
        ASSERT_TRUE(ProcessSample(r, cal));
        // Inputs above pi, such as 4.4, may come back as 4.4 - 2 pi, about -1.88; the folded
        // difference accepts either form.
        EXPECT_NEAR(AngleDiff(r.GravityToolFace, tf), 0.0, 1e-12) << tf;
        EXPECT_NEAR(r.Inclination, 0.4, 1e-12);
    }
}

TEST(SensorCorrection, GeneratorCountsComeBackThroughANonLinearCalibration)
{
    const qvsim::TSynthCalibration cal = RealisticCalibration();
    const CalibrationRecord record = ToRecord(cal);
    const TQVDataProcessor processor(record);
    int n = 0;
    for (const double inc : {0.0, 2.0, 37.0, 90.0, 143.0, 180.0}) {
        for (const double tf : {0.0, 75.0, 190.0, 301.0}) {
            for (const double temp : {-20.0, 25.0, 150.0}) {
                qvsim::TSynthPose pose;
                pose.inclinationDeg = inc;
                pose.toolFaceDeg = tf;
                // Runs from 0 to 710 degrees over the 72 cases. CalibrateSample is given only
                // accelerometer counts and the temperature word, so the azimuth must not affect
                // what is checked here.
                pose.azimuthDeg = 10.0 * n++;
                pose.temperatureC = temp;
                const auto st = qvsim::MakeSyntheticStation(cal, pose);
                TResultType r;
                ASSERT_TRUE(processor.CalibrateSample(st.accelCounts, st.temperatureWord, r)) << r.GetFailureReason();
                std::array<double, 3> g{};
                r.GetGravityVector(g);
                for (int i = 0; i < 3; ++i)
                    EXPECT_NEAR(g[i], st.gravity[i], 1e-6) << inc << "/" << tf << "/" << temp;
                EXPECT_NEAR(r.GetInclination(), st.inclination, 1e-6) << inc << "/" << tf << "/" << temp;
                // The generator's own temperature must be met closely, while the requested one was
                // rounded to a whole count on the way and gets a wider margin.
                EXPECT_NEAR(r.GetTemperature(), st.temperature, 1e-9);
                EXPECT_NEAR(r.GetTemperature(), temp, 0.05);  // one temperature count
                // At 0 and 180 degrees gravity has no cross-axial part, so the tool face has no
                // direction to measure. At 2 degrees that part is only sin(2 deg), about 0.035,
                // which magnifies small errors about 29 times; hence the wider 1e-5.
                if (inc > 1.0 && inc < 179.0) {
                    EXPECT_NEAR(AngleDiff(r.GetGravityToolFace(), st.gravityToolFace), 0.0, 1e-5) << inc << "/" << tf;
                }
            }
        }
    }
}

TEST(SensorCorrection, LinearOnlyFlagSkipsSquareAndCubeTermsInTheRecord)
{
    qvsim::TSynthCalibration cal = RealisticCalibration();
    cal.linearOnly = true;
    const CalibrationRecord linear = ToRecord(cal);
    CalibrationRecord withTerms = linear;
    // Overwrites all nine doubles of each table, 8 bytes apart, with large terms that would show
    // clearly if they were applied.
    for (int k = 0; k < 9; ++k) {
        withTerms.SetDouble(CalibrationRecord::AccelSquareOffset + 8 * k, 0.25);
        withTerms.SetDouble(CalibrationRecord::AccelCubeOffset + 8 * k, -0.5);
    }
    CalibrationRecord applied = withTerms;
    // The control: the same terms with only the linear-only bit cleared. Without it, equal results
    // for a and b would not show that the flag is what keeps the terms out.
    applied.SetUInt16(CalibrationRecord::FlagsOffset, linear.Flags() & ~CalibrationRecord::FlagLinearOnly);

    qvsim::TSynthPose pose;
    pose.inclinationDeg = 50.0;
    pose.toolFaceDeg = 120.0;
    const auto st = qvsim::MakeSyntheticStation(cal, pose);
    TResultType a, b, c;
    ASSERT_TRUE(TQVDataProcessor(linear).CalibrateSample(st.accelCounts, st.temperatureWord, a));
    ASSERT_TRUE(TQVDataProcessor(withTerms).CalibrateSample(st.accelCounts, st.temperatureWord, b));
    ASSERT_TRUE(TQVDataProcessor(applied).CalibrateSample(st.accelCounts, st.temperatureWord, c));
    EXPECT_EQ(a.GetInclination(), b.GetInclination());
    EXPECT_EQ(a.GetGravityToolFace(), b.GetGravityToolFace());
    EXPECT_GT(std::fabs(a.GetInclination() - c.GetInclination()), 1e-3);
}

TEST(SensorCorrection, InversionFlipsYAndZUnlessSuppressed)
{
    qvsim::TSynthCalibration cal;
    const CalibrationRecord plain = ToRecord(cal);
    CalibrationRecord inverted = plain;
    inverted.SetUInt16(CalibrationRecord::FlagsOffset, plain.Flags() | CalibrationRecord::FlagInverted);
    CalibrationRecord suppressed = inverted;
    suppressed.SetUInt16(CalibrationRecord::FlagsOffset, inverted.Flags() | CalibrationRecord::FlagNoInversion);

    // Encodes (0.3, -0.4, sqrt(0.75)) on top of a 1.0 volt offset. The squares 0.09 + 0.16 + 0.75
    // make 1, so the vector is already of unit length. The first count is 1.3 * 5084004.8, rounded
    // to 6609206.
    const std::array<std::int32_t, 3> counts{
        static_cast<std::int32_t>(std::lround((1.0 + 0.3) * 5084004.8)),
        static_cast<std::int32_t>(std::lround((1.0 - 0.4) * 5084004.8)),
        static_cast<std::int32_t>(std::lround((1.0 + std::sqrt(0.75)) * 5084004.8))};
    TResultType p, i, s;
    ASSERT_TRUE(TQVDataProcessor(plain).CalibrateSample(counts, 1000, p));
    ASSERT_TRUE(TQVDataProcessor(inverted).CalibrateSample(counts, 1000, i));
    ASSERT_TRUE(TQVDataProcessor(suppressed).CalibrateSample(counts, 1000, s));
    std::array<double, 3> gp{}, gi{}, gs{};
    p.GetGravityVector(gp);
    i.GetGravityVector(gi);
    s.GetGravityVector(gs);
    EXPECT_NEAR(gi[0], gp[0], 1e-12);
    EXPECT_NEAR(gi[1], -gp[1], 1e-12);
    EXPECT_NEAR(gi[2], -gp[2], 1e-12);
    // With both bits set the no-inversion flag wins, and the result must equal the plain one to
    // the last bit.
    EXPECT_EQ(gs, gp);
}

TEST(CalibrateSample, CountsAreUnsignedAndTheTemperatureWordIsTwelveBitVolts)
{
    const CalibrationRecord cal = PassThroughRecord();
    // The signed fields carry unsigned bit patterns: the int32 minimum counts as 2147483648 and -1
    // as 4294967295. A temperature count is 3.3 / 4096 volts, so 4096 gives 3.3, yet all 16 bits
    // are used: -1 is read as 65535, about 52.8 volts.
    struct Case {
        std::array<std::int32_t, 3> counts;
        std::int16_t temperature;
        std::array<double, 3> volts;
        double temperatureVolts;
    } const cases[] = {
        {{std::numeric_limits<std::int32_t>::min(), -1, 5084005}, 4096,
         {2147483648.0 / 5084004.8, 4294967295.0 / 5084004.8, 5084005 / 5084004.8}, 3.3},
        {{0, 1, 2}, -1, {0.0, 1 / 5084004.8, 2 / 5084004.8}, 65535 * 0.0008056640625},
        {{5084004, 0, 0}, 0, {5084004 / 5084004.8, 0, 0}, 0.0},
    };
    for (const auto& c : cases) {
        TResultType r;
        // The return value is left aside because these counts are chosen for the conversion to
        // volts, not as plausible gravity readings.
        TQVDataProcessor(cal).CalibrateSample(c.counts, c.temperature, r);
        for (int i = 0; i < 3; ++i)
            EXPECT_DOUBLE_EQ(r.GetRawValue(i), c.volts[i]) << i;
        for (int i = 3; i < 6; ++i)
            EXPECT_EQ(r.GetRawValue(i), 0.0);
        EXPECT_EQ(r.GetRawValue(6), c.temperatureVolts);
        EXPECT_TRUE(std::isfinite(r.GetInclination()));
    }
}

TEST(CalibrateSample, UnusableCalibrationGivesZerosAndAReasonNeverNaN)
{
    CalibrationRecord unset;  // an item never loaded: all zero
    CalibrationRecord filled;
    filled.Fill(0xFF);  // every double NaN
    CalibrationRecord infinite = PassThroughRecord();
    // A single infinite element is enough: an infinite component cannot be scaled to unit length,
    // as inf / inf is NaN.
    infinite.SetDouble(CalibrationRecord::AccelMatrixOffset, std::numeric_limits<double>::infinity());
    for (const CalibrationRecord* cal : {&unset, &filled, &infinite}) {
        TResultType r;
        EXPECT_FALSE(TQVDataProcessor(*cal).CalibrateSample({5084004, 5084004, 10168010}, 1000, r));
        EXPECT_EQ(r.GetFailureReason(), "Calibration Gives No Gravity Direction");
        std::array<double, 3> g{};
        r.GetGravityVector(g);
        EXPECT_EQ(g, (std::array<double, 3>{0, 0, 0}));
        EXPECT_EQ(r.GetInclination(), 0.0);
        EXPECT_EQ(r.GetGravityToolFace(), 0.0);
        // The temperature is zeroed as well, even for the infinite record, whose temperature scale
        // is a usable 1 and whose input word of 1000 is about 0.81 volts.
        EXPECT_EQ(r.GetTemperature(), 0.0);
    }
}

TEST(CalibrateSample, WithoutAnActiveCalibrationSaysSo)
{
    // The default-constructed processor relies on the active calibration, so one left behind by
    // another test has to show up here and not as a puzzling failure below.
    ASSERT_EQ(GetActiveCalibration(), nullptr);
    TResultType r;
    EXPECT_FALSE(TQVDataProcessor().CalibrateSample({1, 2, 3}, 4, r));
    EXPECT_EQ(r.GetFailureReason(), "No Active Calibration");
}

TEST(ResultType, FreshRecordHasZeroResidualAndRefusesSlotsOutOfRange)
{
    TResultType r;
    EXPECT_EQ(r.GetSolutionResidual(), 0.0);
    EXPECT_FALSE(r.IsSolved());
    EXPECT_TRUE(r.GetFailureReason().empty());
    r.SetRawValue(6, 1.5);
    EXPECT_EQ(r.GetRawValue(6), 1.5);
    // Slots run from 0 to 6, so 7 is the first index past the end.
    EXPECT_THROW(r.SetRawValue(7, 1.0), std::out_of_range);
    EXPECT_THROW(r.SetRawValue(-1, 1.0), std::out_of_range);
}
