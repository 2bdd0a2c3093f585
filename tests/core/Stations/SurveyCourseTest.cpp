// The dog-leg angle from the half chord against the arc-cosine form, and the
// whole-run arithmetic against the station-by-station calculation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

#include "core/Stations/StationPosition.h"
#include "core/Stations/SurveyCourse.h"
#include "tests/support/TestAngles.h"

namespace {


// The angles are in radians, inclination before azimuth for each station.
double HalfChordDogLeg(double i1, double a1, double i2, double a2)
{
    return SurveyCourse::DogLegAngle(SurveyCourse::TAngles::Of(i1, a1), SurveyCourse::TAngles::Of(i2, a2));
}

// Compares the stored bytes, so it is stricter than ==: 0.0 and -0.0 count as different, while a
// NaN matches a NaN of the same bits.
bool SameCourseBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

TEST(SurveyCourse, DogLegEqualsTheArcCosineFormOnOrdinaryCourses)
{
    std::mt19937_64 rng(25);
    std::uniform_real_distribution<double> inc(0, Pi), azi(0, 2 * Pi), step(-0.6, 0.6);
    int checked = 0;
    for (int n = 0; n < 20000; ++n) {
        const double i1 = inc(rng), a1 = azi(rng);
        // The azimuth turns by up to 1.2 rad. Adding 2 Pi before fmod keeps it from going
        // negative: 0.1 - 1.0 becomes 5.383, not -0.9.
        const double i2 = std::clamp(i1 + step(rng), 0.0, Pi), a2 = std::fmod(a1 + 2 * step(rng) + 2 * Pi, 2 * Pi);
        // A rounding error in the cosine grows by one over the sine of the angle. At 0.1 degrees
        // (0.001745 rad) an error of 1e-16 becomes about 6e-14, still well inside the 1e-12
        // tolerance below.
        const double byCosine = SurveyCourse::DogLegAngleByCosine(i1, a1, i2, a2);
        // Ordinary: a dog leg of at least a tenth of a degree.
        if (byCosine < 0.1 * Deg) continue;
        ++checked;
        ASSERT_NEAR(HalfChordDogLeg(i1, a1, i2, a2), byCosine, 1e-12) << i1 << ' ' << a1 << ' ' << i2 << ' ' << a2;
    }
    // Keeps the skip above from hollowing out the test: if too many courses were dropped, the loop
    // would pass without comparing much.
    EXPECT_GT(checked, 19000);
    // Round the back of the circle and straight through it.
    EXPECT_NEAR(HalfChordDogLeg(10 * Deg, 0, 170 * Deg, Pi), Pi, 1e-12);
    EXPECT_NEAR(HalfChordDogLeg(0, 0, Pi, 0), Pi, 1e-15);
    // Across north the raw azimuth difference is -358 degrees, yet the turn is 2.
    EXPECT_NEAR(HalfChordDogLeg(90 * Deg, 359 * Deg, 90 * Deg, 1 * Deg), 2 * Deg, 1e-15);
}

TEST(SurveyCourse, DogLegKeepsItsPrecisionOnShortCourses)
{
    // A pure build turns by the inclination change and a turn on a
    // horizontal course by the azimuth change, however small.
    for (const double delta : {1e-3, 1e-6, 1.745e-6, 1e-9, 1e-12}) {
        SCOPED_TRACE(delta);
        const double i1 = 0.5, i2 = i1 + delta, a = 1.1;
        // The expected value is i2 - i1, not delta, because the sum is rounded when stored. For
        // delta 1e-12 that rounding can reach 5e-5 of the change, far beyond the relative
        // tolerance of 4e-16.
        EXPECT_NEAR(HalfChordDogLeg(i1, a, i2, a), i2 - i1, 4e-16 * (i2 - i1));
        const double a1 = 2.0, a2 = a1 + delta;
        // At 90 degrees the sine of the inclination is 1, so the azimuth change counts in full.
        EXPECT_NEAR(HalfChordDogLeg(Pi / 2, a1, Pi / 2, a2), a2 - a1, 4e-16 * (a2 - a1));
    }
    // The arc-cosine form is off by far more there: this is what changed.
    const double byCosine = SurveyCourse::DogLegAngleByCosine(0.5, 1.1, 0.5 + 1.745e-6, 1.1);
    // The cosine here is about 1 - 1.5e-12, and doubles just below 1 lie 1.1e-16 apart, so few
    // digits of the angle survive.
    EXPECT_GT(std::fabs(byCosine - 1.745e-6) / 1.745e-6, 1e-7);
}

TEST(SurveyCourse, OneMillimetreCourseGivesItsDogLegRate)
{
    // 3 deg per 30 m over a 1 mm course, a pure build.
    const double md = 0.001, i1 = 0.5, i2 = i1 + 3 * Deg * md / 30;
    TStationPosition previous, station;
    previous.SetInclination(i1);
    previous.SetAzimuth(1.0);
    // The qualified name calls the SetDepth of TBaseStation itself, without virtual dispatch.
    previous.TBaseStation::SetDepth(1000);
    station.SetInclination(i2);
    station.SetAzimuth(1.0);
    station.TBaseStation::SetDepth(1000 + md);
    // Taken from the stored depths: near 1000 a double resolves only about 1e-13, so the
    // difference is not exactly 0.001. The tight check below needs this value; the check against
    // the nominal 3 degrees allows 1e-8 instead.
    const double course = station.GetDepth() - previous.GetDepth();
    for (int method = 0; method < 4; ++method) {
        SCOPED_TRACE(method);
        // A fresh copy for each method, so no result carries over from the one before.
        TStationPosition s(station);
        switch (method) {
        case 0: s.CalcMinimumCurvature(0, previous); break;
        case 1: s.CalcRadiusOfCurvature(0, previous); break;
        case 2: s.CalcBalancedTangential(0, previous); break;
        default: s.CalcAverageAngle(0, previous); break;
        }
        EXPECT_NEAR(s.GetDogLeg(), (station.GetInclination() - previous.GetInclination()) * 30 / course,
                    1e-12 * s.GetDogLeg());
        EXPECT_NEAR(s.GetDogLeg(), 3 * Deg, 1e-8 * 3 * Deg);
    }
}

TEST(SurveyCourse, WholeRunGivesTheBitsOfTheStationByStationCalculation)
{
    std::mt19937_64 rng(11);
    std::normal_distribution<double> wiggle(0, 0.05);
    std::uniform_real_distribution<double> course(0, 40);
    constexpr int Stations = 600;
    std::vector<TStationPosition> log(Stations);
    double depth = 100, inc = 0.1, azi = 6.2;
    for (int k = 0; k < Stations; ++k) {
        // Holds, vertical stretches, zero courses and crossings of north too.
        if (k % 17 != 0) inc = std::clamp(inc + wiggle(rng), 0.0, 3.0);
        if (k % 13 != 0) azi = std::fmod(azi + wiggle(rng) + 2 * Pi, 2 * Pi);
        // Also overrides the starting 0.1 at k = 0. The clamp then holds the inclination at 0
        // until a positive wiggle comes.
        if (k % 50 == 0) inc = 0;
        if (k % 29 != 0) depth += course(rng);
        log[k].SetInclination(inc);
        log[k].SetAzimuth(azi);
        log[k].TBaseStation::SetDepth(depth);
    }
    log[0].SetCoordinates(12.5, -3.25, 98.0);
    const double plane = 305 * Deg;
    for (int method = 0; method < 4; ++method) {
        SCOPED_TRACE(method);
        const auto m = static_cast<SurveyCourse::EMethod>(method);
        SurveyCourse::TRun run;
        run.Resize(Stations);
        for (int k = 0; k < Stations; ++k) {
            run.depth[k] = log[k].GetDepth();
            run.inclination[k] = log[k].GetSurveyInclination();
            run.azimuth[k] = log[k].GetSurveyAzimuth();
        }
        run.startNorth = 12.5;
        run.startEast = -3.25;
        run.startVertical = 98.0;
        run.Calculate(m, plane);
        for (int k = 1; k < Stations; ++k) {
            // The stations are updated in place and in order: log[k - 1] must already hold this
            // method's result. log[0] is never recalculated, so each method starts from the same
            // coordinates.
            TStationPosition& s = log[k];
            switch (m) {
            case SurveyCourse::EMethod::MinimumCurvature: s.CalcMinimumCurvature(plane, log[k - 1]); break;
            case SurveyCourse::EMethod::RadiusOfCurvature: s.CalcRadiusOfCurvature(plane, log[k - 1]); break;
            case SurveyCourse::EMethod::BalancedTangential: s.CalcBalancedTangential(plane, log[k - 1]); break;
            case SurveyCourse::EMethod::AverageAngle: s.CalcAverageAngle(plane, log[k - 1]); break;
            }
            // The run's results leave out the start station: entry 0 belongs to station 1.
            const std::size_t r = static_cast<std::size_t>(k - 1);
            ASSERT_TRUE(SameCourseBits(run.north[r], s.GetNorthSouth())) << k;
            ASSERT_TRUE(SameCourseBits(run.east[r], s.GetEastWest())) << k;
            ASSERT_TRUE(SameCourseBits(run.vertical[r], s.GetTrueVerticalDepth())) << k;
            ASSERT_TRUE(SameCourseBits(run.dogLeg[r], s.GetDogLeg())) << k;
            ASSERT_TRUE(SameCourseBits(run.closureDistance[r], s.GetClosureDistance())) << k;
            ASSERT_TRUE(SameCourseBits(run.closureDirection[r], s.GetClosureDirection())) << k;
            ASSERT_TRUE(SameCourseBits(run.verticalSection[r], s.GetVerticalSection())) << k;
            ASSERT_TRUE(SameCourseBits(run.leftRight[r], s.GetLeftRight())) << k;
        }
    }
}
