#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <sstream>

#include <gtest/gtest.h>

#include "core/Processing/QVDataProcessor.h"
#include "core/Processing/ZD4KProcess.h"
#include "tests/core/Processing/ProcessingFixture.h"

using namespace proctest;

namespace {

constexpr double HorizontalEarthRateDegPerHour = 15.041067178670318;
constexpr std::int32_t Indexers[] = {0, 1237, -3600, 7199, -7200, 5013};

// North in the solve frame, from the generator's truth.
TVector3 TrueNorthInSolveFrame(const qvsim::TSynthStation& st, double latitudeDeg)
{
    const double scale = TZD4KProcess::EarthRotationRate * std::cos(latitudeDeg * Deg);
    const TVector3 n{st.horizontalEarthRate[0] / scale, st.horizontalEarthRate[1] / scale,
                     st.horizontalEarthRate[2] / scale};
    const double theta = st.indexer * std::numbers::pi / 7200.0;
    const double c = std::cos(theta), s = std::sin(theta);
    const TVector3 sensor{c * n[0] + s * n[1], -s * n[0] + c * n[1], n[2]};
    return {sensor[2], sensor[1], -sensor[0]};
}

TGyroDataModel::TRecord GyroRecord(const qvsim::TSynthStation& st)
{
    TGyroDataModel::TRecord rec{};
    ToModel(st).GetRecord(rec);
    return rec;
}

std::string Where(double inc, double az, double tf, double lat, std::int32_t indexer)
{
    std::ostringstream s;
    s << "inclination " << inc << ", azimuth " << az << ", tool face " << tf << ", latitude " << lat << ", indexer "
      << indexer;
    return s.str();
}

}  // namespace

// Azimuth (gyro tool face for a vertical tool), inclination, tool faces and
// the earth-rate vector of noise-free stations over inclination, azimuth
// (all quadrants, both sides of north), tool face, latitude and indexer.
TEST(NorthSeekingGrid, NoiseFreeStationsComeBackWithinTolerance)
{
    const qvsim::TSynthCalibration cal = RealisticCalibration();
    const CalibrationRecord record = ToRecord(cal);
    const double inclinations[] = {0, 1, 3, 10, 30, 45, 60, 75, 85, 88, 90};
    const double azimuths[] = {0, 0.3, 30, 100, 150, 180, 210, 250, 300, 330, 359.7};
    const double toolFaces[] = {0, 45, 120, 250};
    const double latitudes[] = {0, 25, 50, 70, -40};

    double worstAzimuth = 0.0, worstInclination = 0.0, worstResidual = 0.0;
    std::string worstAzimuthAt, worstInclinationAt;
    int n = 0;
    for (const double inc : inclinations) {
        for (const double az : azimuths) {
            for (const double tf : toolFaces) {
                for (const double lat : latitudes) {
                    qvsim::TSynthPose pose;
                    pose.inclinationDeg = inc;
                    pose.azimuthDeg = az;
                    pose.toolFaceDeg = tf;
                    pose.latitudeDeg = lat;
                    pose.indexer = Indexers[n++ % 6];
                    const auto st = qvsim::MakeSyntheticStation(cal, pose);
                    const std::string where = Where(inc, az, tf, lat, pose.indexer);
                    // A horizontal tool reads the same earth rate at azimuths A and
                    // 180 - A: the preferred azimuth (the last station's, 2 degrees
                    // off here) decides, as the survey does for horizontal wells.
                    const bool horizontal = inc == 90;
                    const double preferred = st.azimuth + (n % 2 ? 2.0 : -2.0) * Deg;
                    const TResultType r = ProcessStation(record, st, lat, horizontal, preferred);
                    ASSERT_TRUE(r.IsSolved()) << where << ": " << r.GetFailureReason();

                    const double azError = std::fabs(st.azimuthDefined ? AngleDiff(r.GetAzimuth(), st.azimuth)
                                                                       : AngleDiff(r.GetGyroToolFace(), st.gyroToolFace)) /
                                           Deg;
                    const double incError = std::fabs(r.GetInclination() - st.inclination);
                    EXPECT_LT(azError, 0.01) << where;
                    EXPECT_LT(incError, 1e-6) << where;
                    EXPECT_LT(r.GetSolutionResidual(), 1e-6) << where;
                    // The gyro tool face is the azimuth of the tool's x axis: none
                    // when that axis points straight up or down.
                    if (std::fabs(st.gravity[0]) < 0.999) {
                        EXPECT_LT(std::fabs(AngleDiff(r.GetGyroToolFace(), st.gyroToolFace)) / Deg, 0.01) << where;
                    }
                    if (inc > 0) {
                        EXPECT_LT(std::fabs(AngleDiff(r.GetGravityToolFace(), st.gravityToolFace)) / Deg, 0.01)
                            << where;
                    }
                    // The earth-rate estimate divides each gyro's rate by its own
                    // axis cosine only, so the sensors' misalignment (about 0.7
                    // degree here) shows in it; the aligned case is tested apart.
                    std::array<double, 3> rate{};
                    r.GetEarthRateVector(rate);
                    for (int i = 0; i < 3; ++i)
                        EXPECT_NEAR(rate[i], st.horizontalEarthRate[i], 0.02 * TZD4KProcess::EarthRotationRate)
                            << where << " earth rate " << i;
                    EXPECT_NEAR(r.GetTemperature(), st.temperature, 1e-9);

                    if (azError > worstAzimuth) {
                        worstAzimuth = azError;
                        worstAzimuthAt = where;
                    }
                    if (incError > worstInclination) {
                        worstInclination = incError;
                        worstInclinationAt = where;
                    }
                    worstResidual = std::max(worstResidual, r.GetSolutionResidual());
                }
            }
        }
    }
    std::cout << n << " stations; worst azimuth error " << worstAzimuth << " deg at " << worstAzimuthAt
              << "; worst inclination error " << worstInclination << " rad at " << worstInclinationAt
              << "; largest residual " << worstResidual << "\n";
    RecordProperty("worst_azimuth_error_deg", std::to_string(worstAzimuth));
    RecordProperty("worst_azimuth_at", worstAzimuthAt);
}

// Gyro noise of 0.1 deg/h on each gyro's mean rate. The azimuth error's
// spread is that noise over the horizontal earth rate, 15.041 deg/h x cos
// latitude, divided by how much of east the two cross-axial gyros see,
// sqrt(1 - sin^2 I sin^2 A); its mean is zero.
TEST(NorthSeekingNoise, AzimuthSpreadFollowsTheNoiseOverTheHorizontalEarthRate)
{
    const qvsim::TSynthCalibration cal = RealisticCalibration();
    const CalibrationRecord record = ToRecord(cal);
    const double noiseDegPerHour = 0.1;
    const double noise = noiseDegPerHour * Deg / 3600.0;
    struct Case {
        double inc, az, tf, lat;
    } const cases[] = {{30, 0, 40, 50}, {60, 180, 200, 20}, {0, 70, 10, 60}, {60, 120, 300, 45}};
    const int trials = 1000;
    std::uint64_t seed = 20240611;
    for (const auto& c : cases) {
        qvsim::TSynthRandom rng(seed++);
        double sum = 0.0, sumSquares = 0.0;
        for (int i = 0; i < trials; ++i) {
            qvsim::TSynthPose pose;
            pose.inclinationDeg = c.inc;
            pose.azimuthDeg = c.az;
            pose.toolFaceDeg = c.tf;
            pose.latitudeDeg = c.lat;
            pose.indexer = (i * 611) % 14400 - 7200;
            pose.gyroNoise = noise;
            const auto st = qvsim::MakeSyntheticStation(cal, pose, &rng);
            const TResultType r = ProcessStation(record, st, c.lat);
            ASSERT_TRUE(r.IsSolved()) << r.GetFailureReason();
            const double e = st.azimuthDefined ? AngleDiff(r.GetAzimuth(), st.azimuth)
                                               : AngleDiff(r.GetGyroToolFace(), st.gyroToolFace);
            sum += e;
            sumSquares += e * e;
        }
        const double mean = sum / trials;
        const double spread = std::sqrt(sumSquares / trials - mean * mean);
        const double si = std::sin(c.inc * Deg), sa = std::sin(c.az * Deg);
        const double expected = noiseDegPerHour / (HorizontalEarthRateDegPerHour * std::cos(c.lat * Deg)) /
                                std::sqrt(1.0 - si * si * sa * sa);
        std::cout << "inclination " << c.inc << ", azimuth " << c.az << ", latitude " << c.lat << ": spread "
                  << spread / Deg << " deg, expected " << expected / Deg << " deg, mean " << mean / Deg << " deg\n";
        EXPECT_NEAR(spread / expected, 1.0, 0.2) << "inclination " << c.inc << ", azimuth " << c.az;
        EXPECT_LT(std::fabs(mean), 4.0 * expected / std::sqrt(trials)) << "inclination " << c.inc;
    }
}

TEST(NorthSeeking, PreferredAzimuthChoosesBetweenTheMirrorsOfAHorizontalTool)
{
    // Gyros exactly across the tool axis, so the mirror fits exactly too.
    const qvsim::TSynthCalibration cal;
    const CalibrationRecord record = ToRecord(cal);
    qvsim::TSynthPose pose;
    pose.inclinationDeg = 90;
    pose.azimuthDeg = 60;
    pose.toolFaceDeg = 30;
    pose.latitudeDeg = 45;
    pose.indexer = 900;
    const auto st = qvsim::MakeSyntheticStation(cal, pose);
    struct Case {
        double preferredDeg;
        double expectedDeg;
    } const cases[] = {{62, 60}, {40, 60}, {118, 120}, {135, 120}};
    for (const auto& c : cases) {
        const TResultType r = ProcessStation(record, st, 45, true, c.preferredDeg * Deg);
        ASSERT_TRUE(r.IsSolved());
        EXPECT_LT(std::fabs(AngleDiff(r.GetAzimuth(), c.expectedDeg * Deg)) / Deg, 0.01) << c.preferredDeg;
    }
}

TEST(NorthSeeking, PreferredAzimuthTermIsTheSixthPowerOfHalfTheSine)
{
    const qvsim::TSynthCalibration cal = RealisticCalibration();
    const CalibrationRecord record = ToRecord(cal);
    qvsim::TSynthPose pose{35, 140, 80, 30, 60, 2500, 8, 200, 0};
    const auto st = qvsim::MakeSyntheticStation(cal, pose);
    const TVector3 north = TrueNorthInSolveFrame(st, 30);
    const auto gyro = GyroRecord(st);

    auto objectiveAtTruth = [&](bool usePreferred, double preferred) {
        TResultRecord r;
        r.Gravity = st.gravity;
        TZD4KProcess solve;
        solve.SetObjectiveVariant(3);
        EXPECT_EQ(solve.Solve(r, record, 30 * Deg, gyro, 2, usePreferred, preferred), TZD4KProcess::Solved);
        return solve.Objective(north.data());
    };
    const double without = objectiveAtTruth(false, 0.0);
    EXPECT_LT(without, 1e-9);  // only the rounding of the sums
    EXPECT_NEAR(objectiveAtTruth(true, st.azimuth), without, 1e-15);
    EXPECT_NEAR(objectiveAtTruth(true, st.azimuth + 60 * Deg) - without, 1.0 / 64.0, 1e-9);
    EXPECT_NEAR(objectiveAtTruth(true, st.azimuth - 180 * Deg) - without, 1.0, 1e-9);
}

TEST(NorthSeeking, ObjectiveTermsWeighNormGravityAndRatesByTheVariant)
{
    const qvsim::TSynthCalibration cal = RealisticCalibration();
    const CalibrationRecord record = ToRecord(cal);
    qvsim::TSynthPose pose{20, 10, 0, 40, 60, 0, 8, 200, 0};
    const auto st = qvsim::MakeSyntheticStation(cal, pose);
    const auto gyro = GyroRecord(st);
    const TVector3 north = TrueNorthInSolveFrame(st, 40);
    const TVector3 twice{2 * north[0], 2 * north[1], 2 * north[2]};
    // Twice the true north: same direction, so only term 1 = (w1 (4 - 1))^2 grows.
    const double w1 = 10.0;
    for (const std::int16_t variant : {0, 1, 2, 3}) {
        TResultRecord r;
        r.Gravity = st.gravity;
        TZD4KProcess solve;
        solve.SetObjectiveVariant(variant);
        ASSERT_EQ(solve.Solve(r, record, 40 * Deg, gyro, 2, false, 0.0), TZD4KProcess::Solved);
        EXPECT_NEAR(solve.Objective(twice.data()) - solve.Objective(north.data()), (w1 * 3) * (w1 * 3), 1e-9);
    }
    TZD4KProcess solve;
    EXPECT_THROW(solve.SetObjectiveVariant(4), std::invalid_argument);
    EXPECT_THROW(solve.SetObjectiveVariant(-1), std::invalid_argument);
}

TEST(NorthSeeking, BothRestartModesFindNorth)
{
    const qvsim::TSynthCalibration cal = RealisticCalibration();
    const CalibrationRecord record = ToRecord(cal);
    for (const std::int16_t mode : {TZD4KProcess::RestartCyclic, TZD4KProcess::RestartFromStartOne}) {
        int n = 0;
        for (const double inc : {5.0, 50.0, 80.0}) {
            for (const double az : {10.0, 200.0, 340.0}) {
                qvsim::TSynthPose pose{inc, az, 70.0 * n, 55, 60, Indexers[n % 6], 8, 200, 0};
                ++n;
                const auto st = qvsim::MakeSyntheticStation(cal, pose);
                TResultType r;
                ASSERT_TRUE(TQVDataProcessor(record).CalibrateSample(st.accelCounts, st.temperatureWord, r));
                TZD4KProcess solve;
                solve.SetObjectiveVariant(3);
                solve.SetRestartMode(mode);
                ASSERT_EQ(solve.Solve(r.GetRecord(), record, 55 * Deg, GyroRecord(st), 2, false, 0.0),
                          TZD4KProcess::Solved);
                EXPECT_LT(std::fabs(AngleDiff(r.GetAzimuth(), st.azimuth)) / Deg, 0.01) << mode << " " << inc << " " << az;
                EXPECT_GE(solve.GetBestStart(), 0);
                EXPECT_GT(solve.GetEvaluations(), 0);
            }
        }
    }
}

TEST(NorthSeeking, AlignedGyrosGiveTheHorizontalEarthRateInTheToolFrame)
{
    const qvsim::TSynthCalibration cal;  // gyros along the sensor x and y axes
    const CalibrationRecord record = ToRecord(cal);
    int n = 0;
    for (const double inc : {0.0, 20.0, 70.0, 90.0}) {
        for (const double az : {15.0, 160.0, 290.0}) {
            for (const double lat : {0.0, 35.0, -65.0}) {
                qvsim::TSynthPose pose{inc, az, 33.0 * n, lat, 60, Indexers[n % 6], 8, 200, 0};
                ++n;
                const auto st = qvsim::MakeSyntheticStation(cal, pose);
                const TResultType r = ProcessStation(record, st, lat, inc == 90, st.azimuth);
                ASSERT_TRUE(r.IsSolved());
                std::array<double, 3> rate{};
                r.GetEarthRateVector(rate);
                for (int i = 0; i < 3; ++i)
                    EXPECT_NEAR(rate[i], st.horizontalEarthRate[i], 1e-4 * TZD4KProcess::EarthRotationRate)
                        << Where(inc, az, 33.0 * (n - 1), lat, pose.indexer) << " component " << i;
            }
        }
    }
}

TEST(NorthSeeking, NoResultFlipsReturnsOneAndWritesNothing)
{
    const CalibrationRecord record = ToRecord(RealisticCalibration());
    qvsim::TSynthPose pose{30, 40, 50, 45, 60, 0, 0, 200, 0};
    const auto st = qvsim::MakeSyntheticStation(RealisticCalibration(), pose);
    TResultRecord r;
    r.Gravity = st.gravity;
    r.Azimuth = 1.25;
    r.GyroToolFace = -0.5;
    r.SolutionResidual = 7.0;
    r.EarthRate = {1, 2, 3};
    TZD4KProcess solve;
    EXPECT_EQ(solve.Solve(r, record, 45 * Deg, GyroRecord(st), 2, false, 0.0), TZD4KProcess::NoSamples);
    EXPECT_EQ(solve.GetFailureReason(), "No Gyro Result In Packet");
    EXPECT_EQ(r.Azimuth, 1.25);
    EXPECT_EQ(r.GyroToolFace, -0.5);
    EXPECT_EQ(r.SolutionResidual, 7.0);
    EXPECT_EQ(r.EarthRate, (TVector3{1, 2, 3}));
}

// Samples that cannot be solved: the processing says why, and nothing it
// returns is NaN or infinite.
TEST(NorthSeeking, UnsolvableSamplesSayWhyAndStayFinite)
{
    const qvsim::TSynthCalibration cal = RealisticCalibration();
    const CalibrationRecord good = ToRecord(cal);
    qvsim::TSynthPose pose{30, 40, 50, 45, 60, 321, 8, 200, 0};
    const auto st = qvsim::MakeSyntheticStation(cal, pose);

    auto zeroBin2 = st;
    zeroBin2.binCounts = {200, 200, 0};
    auto onlyBin2 = st;
    onlyBin2.binCounts = {0, 0, 200};
    auto noFlips = st;
    noFlips.resultFlips = 0;

    auto withDouble = [&](std::size_t offset, double value) {
        CalibrationRecord r = good;
        r.SetDouble(offset, value);
        return r;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::size_t cos0 = CalibrationRecord::GyroCosinesOffset;
    const std::size_t cos1 = CalibrationRecord::GyroCosinesOffset + 24;
    const std::size_t scale = CalibrationRecord::GyroScaleOffset;

    struct Case {
        const char* name;
        CalibrationRecord record;
        qvsim::TSynthStation station;
        bool solved;
        std::string reason;
    } const cases[] = {
        {"good", good, st, true, ""},
        {"only bin 2 counted", good, onlyBin2, true, ""},
        {"no result flips", good, noFlips, false, "No Gyro Result In Packet"},
        {"zero samples in bin 2", good, zeroBin2, false, "Zero Sample Count In Bin 2"},
        {"sensor 0 x cosine zero", withDouble(cos0, 0.0), st, false, "Gyro Sensor Cosine Is Zero"},
        {"sensor 1 y cosine zero", withDouble(cos1 + 8, 0.0), st, false, "Gyro Sensor Cosine Is Zero"},
        {"sensor 1 cosine NaN", withDouble(cos1 + 16, nan), st, false, "Gyro Direction Cosines Not Usable"},
        {"sensor 0 scale zero", withDouble(scale, 0.0), st, false, "Gyro Scale Factor Not Usable"},
        {"sensor 1 scale infinite", withDouble(scale + 8, std::numeric_limits<double>::infinity()), st, false,
         "Gyro Scale Factor Not Usable"},
    };
    for (const auto& c : cases) {
        TResultType r;
        const bool solved = TQVDataProcessor(c.record).Process(ToModel(c.station), r, 45 * Deg, false, 0.0);
        EXPECT_EQ(solved, c.solved) << c.name;
        EXPECT_EQ(r.IsSolved(), c.solved) << c.name;
        EXPECT_EQ(r.GetFailureReason(), c.reason) << c.name;
        for (const double v : {r.GetAzimuth(), r.GetGyroToolFace(), r.GetSolutionResidual(), r.GetEarthRateX(),
                               r.GetEarthRateY(), r.GetEarthRateZ(), r.GetInclination(), r.GetGravityToolFace()})
            EXPECT_TRUE(std::isfinite(v)) << c.name;
        if (!c.solved) {
            EXPECT_EQ(r.GetAzimuth(), 0.0) << c.name;
            EXPECT_EQ(r.GetSolutionResidual(), 0.0) << c.name;
            // The accelerometer part is still there.
            EXPECT_NEAR(r.GetInclination(), 30 * Deg, 1e-6) << c.name;
        } else {
            EXPECT_LT(std::fabs(AngleDiff(r.GetAzimuth(), 40 * Deg)) / Deg, 0.01) << c.name;
        }
    }
}

// The search from the least-squares estimate against the seven fixed starts,
// over inclination (vertical to horizontal), azimuth (towards east and west,
// where the cross-axial gyros see least of east), tool face, latitude,
// indexer, gyro noise and the preferred azimuth. The solve stops when its
// values agree within Tolerance (absolute below 1, relative above), so two
// searches may end anywhere the objective cannot tell apart: the residuals
// agree within ten tolerances, and north within five times the turn about
// the vertical that raises the rate terms by one tolerance,
// sqrt(Tolerance max(1, residual)) / (w cos(latitude) c) with w = 10, the
// rate terms' weight, and c the share of east the two gyros see. On these
// stations the fixed starts' two restart modes differ from each other by up
// to four tolerances and two such turns; the fixed starts keep the lowest of
// seven searches, the estimate's one or two lie up to six tolerances above
// it (a vertical tool with a preferred azimuth, whose term is then rough).
TEST(NorthSeekingStarts, TheEstimateAgreesWithTheFixedStartsInAFifthOfTheCalls)
{
    constexpr double Tolerance = 1e-8;
    constexpr double RateWeight = 10.0;
    const qvsim::TSynthCalibration cal = RealisticCalibration();
    const CalibrationRecord record = ToRecord(cal);
    const double inclinations[] = {0, 0.7, 5, 30, 60, 85, 89, 90};
    const double azimuths[] = {0, 40, 95, 180, 262, 300};
    const double toolFaces[] = {0, 130, 250};
    const double latitudes[] = {0, 50, 70, -35};
    const double noisesDegPerHour[] = {0.0, 0.05, 0.5, 5.0};
    qvsim::TSynthRandom rng(20260611);
    long fixedCalls = 0;
    long estimateCalls = 0;
    double worstTurn = 0.0;
    double worstResidual = 0.0;
    int n = 0;
    for (const double inc : inclinations) {
        for (const double az : azimuths) {
            for (const double tf : toolFaces) {
                for (const double lat : latitudes) {
                    const double noise = noisesDegPerHour[n % 4];
                    const qvsim::TSynthPose pose{inc, az, tf, lat, 60, Indexers[n % 6], 8, 200, noise * Deg / 3600.0};
                    ++n;
                    const auto st = qvsim::MakeSyntheticStation(cal, pose, &rng);
                    const std::string where =
                        Where(inc, az, tf, lat, pose.indexer) + ", noise " + std::to_string(noise);
                    // A horizontal survey asks for the preferred azimuth; others now and then.
                    const bool usePreferred = inc == 90 || n % 5 == 0;
                    const double preferred = st.azimuth + (n % 2 ? 4.0 : -4.0) * Deg;
                    TResultType calibrated;
                    ASSERT_TRUE(
                        TQVDataProcessor(record).CalibrateSample(st.accelCounts, st.temperatureWord, calibrated));
                    const auto gyro = GyroRecord(st);

                    TResultRecord fixed = calibrated.GetRecord();
                    TResultRecord estimate = calibrated.GetRecord();
                    TZD4KProcess fixedSolve;
                    fixedSolve.SetObjectiveVariant(3);
                    fixedSolve.SetStartSearch(TZD4KProcess::TStartSearch::FixedStarts);
                    ASSERT_EQ(fixedSolve.Solve(fixed, record, lat * Deg, gyro, 2, usePreferred, preferred),
                              TZD4KProcess::Solved)
                        << where;
                    TZD4KProcess estimateSolve;
                    estimateSolve.SetObjectiveVariant(3);
                    ASSERT_EQ(estimateSolve.Solve(estimate, record, lat * Deg, gyro, 2, usePreferred, preferred),
                              TZD4KProcess::Solved)
                        << where;
                    ASSERT_EQ(estimateSolve.GetSearchUsed(), TZD4KProcess::TStartSearch::FromEstimate) << where;
                    fixedCalls += fixedSolve.GetEvaluations();
                    estimateCalls += estimateSolve.GetEvaluations();

                    const double scale = Tolerance * std::max(1.0, fixed.SolutionResidual);
                    const double residualGap = std::fabs(estimate.SolutionResidual - fixed.SolutionResidual);
                    EXPECT_LE(residualGap, 10.0 * scale) << where;
                    // Turned about the vertical, azimuth and gyro tool face move
                    // alike; the smaller is the one that is defined.
                    const double turn = std::min(std::fabs(AngleDiff(estimate.Azimuth, fixed.Azimuth)),
                                                 std::fabs(AngleDiff(estimate.GyroToolFace, fixed.GyroToolFace)));
                    const double si = std::sin(inc * Deg);
                    const double sa = std::sin(az * Deg);
                    const double eastShare = std::sqrt(1.0 - si * si * sa * sa);
                    const double toleranceTurn = std::sqrt(scale) / (RateWeight * std::cos(lat * Deg) * eastShare);
                    EXPECT_LE(turn, 5.0 * toleranceTurn) << where;
                    worstTurn = std::max(worstTurn, turn / toleranceTurn);
                    worstResidual = std::max(worstResidual, residualGap / scale);
                }
            }
        }
    }
    std::cout << n << " stations; objective calls " << fixedCalls / n << " (fixed starts), " << estimateCalls / n
              << " (estimate); worst turn " << worstTurn << " and residual gap " << worstResidual
              << " in tolerances\n";
    EXPECT_LE(5 * estimateCalls, fixedCalls);
}
