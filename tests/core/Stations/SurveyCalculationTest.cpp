// The four survey calculation methods against oracles that integrate each
// method's own path model numerically, and minimum curvature against the
// published ISCWSA clearance-scenario wells.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/Stations/StationPosition.h"
#include "tests/core/Stations/IscwsaWells.h"
#include "tests/support/TestAngles.h"

namespace {


using TVec = std::array<double, 3>;  // north, east, down

TVec Tangent(double inc, double azi)
{
    return {std::sin(inc) * std::cos(azi), std::sin(inc) * std::sin(azi), std::cos(inc)};
}

// Composite Simpson integration of a vector function over [0, length].
TVec Integrate(const std::function<TVec(double)>& f, double length, int intervals = 4000)
{
    TVec sum{0, 0, 0};
    const double h = length / intervals;
    for (int k = 0; k <= intervals; ++k) {
        const double w = (k == 0 || k == intervals) ? 1 : (k % 2 ? 4 : 2);
        const TVec v = f(k * h);
        for (int i = 0; i < 3; ++i) sum[i] += w * v[i];
    }
    for (double& s : sum) s *= h / 3;
    return sum;
}

double Dot(const TVec& a, const TVec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

struct TCourse {
    double md, i1, a1, i2, a2;
};

// Minimum curvature: the tangent turns at a constant rate in the plane of the
// two end tangents (spherical interpolation).
TVec MinimumCurvaturePath(const TCourse& c)
{
    const TVec t1 = Tangent(c.i1, c.a1), t2 = Tangent(c.i2, c.a2);
    const double beta = std::acos(std::clamp(Dot(t1, t2), -1.0, 1.0));
    return Integrate(
        [&](double s) {
            const double u = s / c.md;
            const double w1 = std::sin((1 - u) * beta) / std::sin(beta), w2 = std::sin(u * beta) / std::sin(beta);
            return TVec{w1 * t1[0] + w2 * t2[0], w1 * t1[1] + w2 * t2[1], w1 * t1[2] + w2 * t2[2]};
        },
        c.md);
}

// Radius of curvature: inclination changes linearly with measured depth and
// azimuth linearly with horizontal length (the turn taken the short way).
// Integrated as an ODE in measured depth with classic Runge-Kutta.
TVec RadiusOfCurvaturePath(const TCourse& c)
{
    double dA = std::remainder(c.a2 - c.a1, 2 * Pi);
    const auto inc = [&](double s) { return c.i1 + (c.i2 - c.i1) * s / c.md; };
    const double horizontalTotal = Integrate([&](double s) { return TVec{std::sin(inc(s)), 0, 0}; }, c.md)[0];
    // State: horizontal length so far, north, east, down.
    using TState = std::array<double, 4>;
    const auto derivative = [&](double s, const TState& y) {
        const double a = c.a1 + dA * y[0] / horizontalTotal;
        const double i = inc(s);
        return TState{std::sin(i), std::sin(i) * std::cos(a), std::sin(i) * std::sin(a), std::cos(i)};
    };
    TState y{0, 0, 0, 0};
    const int steps = 4000;
    const double h = c.md / steps;
    for (int k = 0; k < steps; ++k) {
        const double s = k * h;
        TState k1 = derivative(s, y), k2, k3, k4, t;
        for (int i = 0; i < 4; ++i) t[i] = y[i] + h / 2 * k1[i];
        k2 = derivative(s + h / 2, t);
        for (int i = 0; i < 4; ++i) t[i] = y[i] + h / 2 * k2[i];
        k3 = derivative(s + h / 2, t);
        for (int i = 0; i < 4; ++i) t[i] = y[i] + h * k3[i];
        k4 = derivative(s + h, t);
        for (int i = 0; i < 4; ++i) y[i] += h / 6 * (k1[i] + 2 * k2[i] + 2 * k3[i] + k4[i]);
    }
    return {y[1], y[2], y[3]};
}

// Balanced tangential: the first half of the course along the first
// station's tangent, the second half along the second's.
TVec BalancedTangentialPath(const TCourse& c)
{
    const TVec first = Integrate([&](double) { return Tangent(c.i1, c.a1); }, c.md / 2);
    const TVec second = Integrate([&](double) { return Tangent(c.i2, c.a2); }, c.md / 2);
    return {first[0] + second[0], first[1] + second[1], first[2] + second[2]};
}

// Average angle: one straight line at the mean inclination and the mean
// direction of the two azimuths.
TVec AverageAnglePath(const TCourse& c)
{
    const double meanA = std::atan2(std::sin(c.a1) + std::sin(c.a2), std::cos(c.a1) + std::cos(c.a2));
    return Integrate([&](double) { return Tangent((c.i1 + c.i2) / 2, meanA); }, c.md);
}

using TStep = bool (TStationPosition::*)(double, const TStationPosition&);

TVec RunStep(TStep step, const TCourse& c, const TVec& start)
{
    TStationPosition previous, station;
    previous.SetDepth(1000);
    previous.SetInclination(c.i1);
    previous.SetAzimuth(c.a1);
    previous.SetPosition(start[0], start[1], start[2], 0, 0);
    station.SetDepth(1000 + c.md);
    station.SetInclination(c.i2);
    station.SetAzimuth(c.a2);
    EXPECT_TRUE((station.*step)(0.7, previous));
    const TVec t1 = Tangent(c.i1, c.a1), t2 = Tangent(c.i2, c.a2);
    const double beta = std::acos(std::clamp(Dot(t1, t2), -1.0, 1.0));
    EXPECT_NEAR(station.GetDogLeg(), beta * 30 / c.md, 1e-9);
    return {station.GetNorthSouth(), station.GetEastWest(), station.GetTrueVerticalDepth()};
}

std::vector<TCourse> RandomCourses(int count)
{
    std::mt19937_64 rng(20241214);
    std::uniform_real_distribution<double> md(1, 120), inc(0, 175 * Deg), azi(0, 2 * Pi), turn(-60 * Deg, 60 * Deg);
    std::vector<TCourse> courses;
    while (static_cast<int>(courses.size()) < count) {
        TCourse c{md(rng), inc(rng), azi(rng), 0, 0};
        // Realistic courses: the tangent turns at most 60 degrees either way.
        c.i2 = c.i1 + turn(rng);
        c.a2 = std::fmod(c.a1 + turn(rng) + 2 * Pi, 2 * Pi);
        if (c.i2 < 0 || c.i2 >= Pi) continue;
        courses.push_back(c);
    }
    // Courses across north, holds and pure turns.
    courses.push_back({30, 20 * Deg, 359 * Deg, 24 * Deg, 1 * Deg});
    courses.push_back({30, 20 * Deg, 2 * Deg, 24 * Deg, 357 * Deg});
    courses.push_back({90, 45 * Deg, 10 * Deg, 45 * Deg, 50 * Deg});    // turn at constant inclination
    courses.push_back({90, 10 * Deg, 123 * Deg, 50 * Deg, 123 * Deg});  // build at constant azimuth
    courses.push_back({60, 0, 0, 12 * Deg, 200 * Deg});                 // kick-off from vertical
    return courses;
}

void ExpectMatchesOracle(TStep step, const std::function<TVec(const TCourse&)>& oracle)
{
    const TVec start{12.5, -40.25, 980.0};
    for (const TCourse& c : RandomCourses(200)) {
        SCOPED_TRACE(testing::Message() << "md " << c.md << " I " << c.i1 / Deg << "->" << c.i2 / Deg << " A "
                                        << c.a1 / Deg << "->" << c.a2 / Deg);
        const TVec got = RunStep(step, c, start);
        const TVec path = oracle(c);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], start[i] + path[i], 1e-6) << "component " << i;
    }
}

}  // namespace

TEST(SurveyCalculation, MinimumCurvatureFollowsACircularArc)
{
    ExpectMatchesOracle(&TStationPosition::CalcMinimumCurvature, MinimumCurvaturePath);
}

TEST(SurveyCalculation, RadiusOfCurvatureFollowsLinearInclinationAndPlanArc)
{
    ExpectMatchesOracle(&TStationPosition::CalcRadiusOfCurvature, RadiusOfCurvaturePath);
}

TEST(SurveyCalculation, BalancedTangentialFollowsTwoHalfCourses)
{
    ExpectMatchesOracle(&TStationPosition::CalcBalancedTangential, BalancedTangentialPath);
}

TEST(SurveyCalculation, AverageAngleFollowsTheMeanDirection)
{
    ExpectMatchesOracle(&TStationPosition::CalcAverageAngle, AverageAnglePath);
}

TEST(SurveyCalculation, RadiusOfCurvatureStaysFiniteForAHoldOrAPureBuild)
{
    // dI or dA of exactly 0 (but not both) would divide 0 by 0 in the plain formula.
    const TCourse hold{50, 30 * Deg, 10 * Deg, 30 * Deg, 10.001 * Deg};
    const TCourse build{50, 30 * Deg, 10 * Deg, 30.001 * Deg, 10 * Deg};
    for (const TCourse& c : {hold, build}) {
        const TVec got = RunStep(&TStationPosition::CalcRadiusOfCurvature, c, {0, 0, 0});
        const TVec path = RadiusOfCurvaturePath(c);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], path[i], 1e-6);
        EXPECT_GT(got[0], 20);  // the plain formula gives 0 here
    }
}

TEST(SurveyCalculation, MinimumCurvatureMatchesTheIscwsaClearanceWells)
{
    struct Case {
        const char* file;
        double tolerance;
        std::size_t rows;
    };
    // The sidetrack is tied on at a published (rounded) position.
    const Case cases[] = {
        {"iscwsa_ref_reference.csv", 0.006, 100},
        {"iscwsa_off03_reference.csv", 0.006, 95},
        {"iscwsa_off04_reference.csv", 0.006, 96},
        {"iscwsa_off10_sidetrack_reference.csv", 0.011, 51},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::vector<TWellRow> rows = ReadWell(c.file);
        ASSERT_EQ(rows.size(), c.rows);
        TStationPosition previous;
        previous.SetDepth(rows[0].md);
        previous.SetInclination(rows[0].inc * Deg);
        previous.SetAzimuth(rows[0].azi * Deg);
        previous.SetPosition(rows[0].north, rows[0].east, rows[0].tvd, 0, 0);
        double worst = 0;
        for (std::size_t k = 1; k < rows.size(); ++k) {
            const TWellRow& r = rows[k];
            TStationPosition station;
            station.SetDepth(r.md);
            station.SetInclination(r.inc * Deg);
            station.SetAzimuth(r.azi * Deg);
            station.CalcMinimumCurvature(0, previous);
            SCOPED_TRACE(testing::Message() << "md " << r.md);
            EXPECT_NEAR(station.GetTrueVerticalDepth(), r.tvd, c.tolerance);
            EXPECT_NEAR(station.GetNorthSouth(), r.north, c.tolerance);
            EXPECT_NEAR(station.GetEastWest(), r.east, c.tolerance);
            worst = std::max({worst, std::fabs(station.GetTrueVerticalDepth() - r.tvd),
                              std::fabs(station.GetNorthSouth() - r.north), std::fabs(station.GetEastWest() - r.east)});
            previous = station;
        }
        RecordProperty(std::string("worst_") + c.file, std::to_string(worst));
    }
}
