// The whole-log minimum curvature, in vectors, against the station-by-station
// scalar calculation it replaced (kept below as it was): every station's
// position, closure, section and left/right within 1e-9 m, its dog leg and
// closure direction within 1e-9 degrees, on the ISCWSA wells and on random
// logs of 1,000 to 1,000,000 stations, for every vector version this
// processor runs and through a survey log's own recalculation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "core/Stations/CourseArrays.h"
#include "core/Stations/DepthKey.h"
#include "core/Stations/SurveyCourse.h"
#include "core/SurveyLogs/SurveyLog.h"
#include "tests/core/Stations/IscwsaWells.h"
#include "tests/support/TestAngles.h"

namespace {

constexpr double MetresTolerance = 1e-9;
constexpr double DegreesTolerance = 1e-9;

// The scalar minimum curvature as the program calculated it before the
// vector pass, with the C library's functions.
namespace Scalar {

struct TAngles {
    double inc, azi, sinI, cosI, north, east;
};

TAngles Of(double inc, double azi)
{
    return {inc, azi, std::sin(inc), std::cos(inc), std::sin(inc) * std::cos(azi), std::sin(inc) * std::sin(azi)};
}

double DogLegAngle(const TAngles& a1, const TAngles& a2)
{
    const double halfI = std::sin((a2.inc - a1.inc) / 2.0);
    const double halfA = std::sin((a2.azi - a1.azi) / 2.0);
    const double across = a1.sinI * a2.sinI * halfA * halfA;
    const double sinSquare = std::max(0.0, halfI * halfI + across);
    if (sinSquare <= 0.5) return 2.0 * std::asin(std::sqrt(sinSquare));
    const double cosHalfI = std::cos((a2.inc - a1.inc) / 2.0);
    const double cosSquare = std::max(0.0, cosHalfI * cosHalfI - across);
    return 2.0 * std::atan2(std::sqrt(sinSquare), std::sqrt(cosSquare));
}

struct TStep {
    double north, east, vertical, dogLeg;
};

double DogLegRate(double beta, double md) { return md < 0.0001 ? 0.0001 : beta * 30.0 / md; }

TStep MinimumCurvature(double md, const TAngles& a1, const TAngles& a2)
{
    double half = md / 2.0;
    double beta = DogLegAngle(a1, a2);
    if (!(std::fabs(a2.inc - a1.inc) <= 0.0001 && std::fabs(a2.azi - a1.azi) <= 0.0001)) {
        if (std::fabs(beta) <= 1e-10) beta = 1e-10;
        half = md / 2.0 * (std::tan(beta / 2.0) * (2.0 / beta));
    }
    return {(a1.north + a2.north) * half, (a1.east + a2.east) * half, (a1.cosI + a2.cosI) * half,
            DogLegRate(beta, md)};
}

}  // namespace Scalar

struct TResult {
    double north, east, vertical, dogLeg, distance, direction, section, leftRight;
};

// Element 0 is the tie-in, at `start`.
struct TLog {
    std::string name;
    std::vector<double> depth, inc, azi;
    double startNorth = 0, startEast = 0, startVertical = 0;
};

std::vector<TResult> Reference(const TLog& log, double plane)
{
    std::vector<TResult> out;
    out.reserve(log.depth.size());
    double n = log.startNorth, e = log.startEast, v = log.startVertical;
    Scalar::TAngles before = Scalar::Of(log.inc[0], log.azi[0]);
    for (std::size_t k = 1; k < log.depth.size(); ++k) {
        const Scalar::TAngles here = Scalar::Of(log.inc[k], log.azi[k]);
        const Scalar::TStep step = Scalar::MinimumCurvature(log.depth[k] - log.depth[k - 1], before, here);
        n += step.north;
        e += step.east;
        v += step.vertical;
        const double north = std::fabs(n) < 0.00001 ? 0.00001 : n;
        const double direction = std::fmod(std::atan2(e, north) + 4 * Pi, 2 * Pi);
        const double distance = std::sqrt(north * north + e * e);
        out.push_back({n, e, v, step.dogLeg, distance, direction, std::cos(plane - direction) * distance,
                       -std::sin(plane - direction) * distance});
        before = here;
    }
    return out;
}

// Every station within the tolerances; on failure, the first station out of
// them and the worst differences.
// `got(k)`: the result of station k + 1.
template <class TGot>
void ExpectAgreement(std::size_t count, const TGot& got, const std::vector<TResult>& want)
{
    ASSERT_EQ(count, want.size());
    double metres = 0, degrees = 0;
    std::size_t first = count;
    for (std::size_t k = 0; k < count; ++k) {
        const TResult g = got(k);
        const TResult& w = want[k];
        const double m = std::max({std::fabs(g.north - w.north), std::fabs(g.east - w.east),
                                   std::fabs(g.vertical - w.vertical), std::fabs(g.distance - w.distance),
                                   std::fabs(g.section - w.section), std::fabs(g.leftRight - w.leftRight)});
        const double d = std::max(std::fabs(g.dogLeg - w.dogLeg),
                                  std::fabs(std::remainder(g.direction - w.direction, 2 * Pi))) / Deg;
        // NaN differences count as failures.
        if (!(m <= MetresTolerance && d <= DegreesTolerance) && first == count) first = k;
        metres = std::max(metres, m);
        degrees = std::max(degrees, d);
    }
    EXPECT_EQ(first, count) << "station " << first + 1 << " of " << count << "; worst " << metres
                                 << " m, " << degrees << " deg";
}

TLog IscwsaLog(const std::string& file)
{
    TLog log{file, {}, {}, {}};
    for (const TWellRow& r : ReadWell(file)) {
        log.depth.push_back(r.md);
        log.inc.push_back(r.inc * Deg);
        log.azi.push_back(r.azi * Deg);
    }
    const TWellRow first = ReadWell(file).front();
    log.startNorth = first.north;
    log.startEast = first.east;
    log.startVertical = first.tvd;
    return log;
}

// A well of `stations` stations over at most 12 km: a vertical top, then
// builds and turns of up to about 10 deg per 30 m, holds, azimuths across
// north, and (with `sharp`) a few turns beyond 90 deg in one course. Courses
// of length 0 where `zeroCourses` (a survey log keys its stations by the
// millimetre, so it has none).
TLog RandomLog(std::size_t stations, std::uint64_t seed, bool zeroCourses, bool sharp)
{
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    std::normal_distribution<double> bend(0, 1);
    const double mean = std::min(30.0, 12000.0 / static_cast<double>(stations));
    TLog log{std::to_string(stations) + " random stations", {}, {}, {}};
    log.startNorth = 3.5;
    log.startEast = -1.25;
    log.startVertical = 180;
    double depth = 180, inc = 0, azi = 2 * Pi * unit(rng);
    for (auto* v : {&log.depth, &log.inc, &log.azi}) v->reserve(stations);
    for (std::size_t k = 0; k < stations; ++k) {
        const double course = zeroCourses && unit(rng) < 0.01 ? 0.0 : mean * (0.5 + unit(rng));
        depth += course;
        const bool vertical = k < stations / 50;
        const bool hold = unit(rng) < 0.05;
        if (!vertical && !hold && course > 0) {
            const double severity = 10 * Deg / 30 * course;
            inc = std::clamp(inc + std::fabs(bend(rng)) * severity * 0.3 + bend(rng) * severity * 0.3, 0.0, 0.99 * Pi);
            azi = std::fmod(azi + bend(rng) * severity + 2 * Pi, 2 * Pi);
        }
        if (sharp && k % 97 == 50) {
            inc = std::fmod(inc + 1.9, 0.99 * Pi);
            azi = std::fmod(azi + 2.5, 2 * Pi);
        }
        log.depth.push_back(depth);
        log.inc.push_back(vertical ? 0.0 : inc);
        log.azi.push_back(azi);
    }
    return log;
}

// The run straight over the log's arrays with one vector version, checked
// against `want`.
void ExpectArrayRunAgrees(const TLog& log, double plane, SurveyCourse::TMinimumCurvatureKernelFunction kernel,
                          const std::vector<TResult>& want)
{
    const std::size_t stations = log.depth.size();
    std::vector<double> working(SurveyCourse::TCourseArrays::WorkingArrays * stations);
    std::vector<double> results(SurveyCourse::TCourseArrays::ResultArrays * (stations - 1));
    SurveyCourse::TCourseArrays run;
    run.stations = stations;
    run.depth = log.depth.data();
    run.inclination = log.inc.data();
    run.azimuth = log.azi.data();
    run.startNorth = log.startNorth;
    run.startEast = log.startEast;
    run.startVertical = log.startVertical;
    run.plane = plane;
    run.Place(working.data(), results.data(), stations);
    const auto r = run.Results();
    SurveyCourse::CalculateRun(SurveyCourse::EMethod::MinimumCurvature, run, kernel);
    ExpectAgreement(
        stations - 1,
        [&r](std::size_t k) { return TResult{r[1][k], r[2][k], r[3][k], r[4][k], r[5][k], r[6][k], r[7][k], r[8][k]}; },
        want);
}

std::vector<TResult> SurveyLogRun(const TLog& log, double plane)
{
    TSurveyLog survey(0xFF, "Agreement");
    TSurveyLogStation tieIn(log.depth[0], log.inc[0], log.azi[0]);
    tieIn.SetCoordinates(log.startNorth, log.startEast, log.startVertical);
    survey.SetSettings(tieIn, plane, TSurveyLogStation::MinimumCurvature, TSurveyLogSettings::ActiveSurvey, 10, 0,
                       0xFF);
    for (std::size_t k = 1; k < log.depth.size(); ++k)
        survey.AddStation(TSurveyLogStation(log.depth[k], log.inc[k], log.azi[k]));
    survey.Recalculate();
    std::vector<TResult> out;
    out.reserve(log.depth.size());
    for (const TSurveyLogStation& s : survey.CopyStations())
        out.push_back({s.GetNorthSouth(), s.GetEastWest(), s.GetTrueVerticalDepth(), s.GetDogLeg(),
                       s.GetClosureDistance(), s.GetClosureDirection(), s.GetVerticalSection(), s.GetLeftRight()});
    return out;
}

}  // namespace

TEST(WholeLogAgreement, EveryVectorVersionAgreesWithTheScalarCalculation)
{
    std::vector<TLog> logs;
    for (const char* file : {"iscwsa_ref_reference.csv", "iscwsa_off03_reference.csv", "iscwsa_off04_reference.csv",
                             "iscwsa_off10_sidetrack_reference.csv"})
        logs.push_back(IscwsaLog(file));
    logs.push_back(RandomLog(1000, 1, true, true));
    logs.push_back(RandomLog(10000, 2, true, false));
    logs.push_back(RandomLog(100000, 3, true, false));
    logs.push_back(RandomLog(1000000, 4, true, false));
    const auto& kernels = SurveyCourse::MinimumCurvatureKernels();
    ASSERT_FALSE(kernels.empty());
    for (const TLog& log : logs) {
        // The million stations once: every case costs the test its time in the comparison.
        const bool huge = log.depth.size() > 100000;
        for (const double plane : {305 * Deg, 0.0}) {
            if (huge && plane == 0.0) continue;
            const std::vector<TResult> want = Reference(log, plane);
            for (const auto& kernel : kernels) {
                SCOPED_TRACE(log.name + ", plane " + std::to_string(plane / Deg) + " deg, " + kernel.name);
                ExpectArrayRunAgrees(log, plane, kernel.run, want);
            }
        }
    }
}

TEST(WholeLogAgreement, ASurveyLogsRecalculationAgreesWithTheScalarCalculation)
{
    std::vector<TLog> logs;
    for (const char* file : {"iscwsa_ref_reference.csv", "iscwsa_off10_sidetrack_reference.csv"})
        logs.push_back(IscwsaLog(file));
    logs.push_back(RandomLog(1000, 5, false, true));
    logs.push_back(RandomLog(10000, 6, false, false));
    logs.push_back(RandomLog(100000, 7, false, false));
    for (const TLog& log : logs) {
        SCOPED_TRACE(log.name);
        const std::vector<TResult> got = SurveyLogRun(log, 305 * Deg);
        ExpectAgreement(got.size(), [&got](std::size_t k) { return got[k]; }, Reference(log, 305 * Deg));
    }
}
