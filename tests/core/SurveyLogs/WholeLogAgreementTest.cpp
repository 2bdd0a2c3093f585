// The whole-log minimum curvature, in vectors, against the station-by-station
// scalar calculation it replaced (kept below as it was): every station's
// position, closure, section and left/right within 1e-9 m, its dog leg and
// closure direction within 1e-9 degrees, on the ISCWSA wells and on random
// logs of 1,000 to 1,000,000 stations, for every vector version this
// processor runs and through a survey log's own recalculation. Then every
// way the program calculates a log (station by station, each vector
// version, the whole log, the whole log again after a new plane, tie-in or
// method) on one designed well of 1,000 to 1,000,000 stations, against the
// station-by-station calculation, each with its worst difference printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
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
    double course = 0;
};

// Element 0 is the tie-in, at `start`.
struct TLog {
    std::string name;
    std::vector<double> depth, inc, azi;
    double startNorth = 0, startEast = 0, startVertical = 0;
};

// `take(result)` for each station after the tie-in, in order.
template <class TTake>
void ReferenceRun(const TLog& log, double plane, const TTake& take)
{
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
        take(TResult{n, e, v, step.dogLeg, distance, direction, std::cos(plane - direction) * distance,
                     -std::sin(plane - direction) * distance, log.depth[k] - log.depth[k - 1]});
        before = here;
    }
}

std::vector<TResult> Reference(const TLog& log, double plane)
{
    std::vector<TResult> out;
    out.reserve(log.depth.size());
    ReferenceRun(log, plane, [&out](const TResult& r) { out.push_back(r); });
    return out;
}

struct TWorst {
    double metres = 0, degrees = 0;
};

// The results of one calculation taken station by station against the
// wanted ones: the worst differences and the first station out of the
// tolerances.
class TAgreement {
public:
    explicit TAgreement(const std::vector<TResult>& want) : want_(want) {}

    // The result of the next station.
    void Take(const TResult& g)
    {
        const std::size_t k = count_++;
        if (k >= want_.size()) return;
        const TResult& w = want_[k];
        const double m =
            std::max({std::fabs(g.north - w.north), std::fabs(g.east - w.east), std::fabs(g.vertical - w.vertical),
                      std::fabs(g.distance - w.distance), std::fabs(g.section - w.section),
                      std::fabs(g.leftRight - w.leftRight), std::fabs(g.course - w.course)});
        const double d = std::max(std::fabs(g.dogLeg - w.dogLeg),
                                  std::fabs(std::remainder(g.direction - w.direction, 2 * Pi))) / Deg;
        // NaN differences count as failures.
        if (!(m <= MetresTolerance && d <= DegreesTolerance) && first_ == NoStation) first_ = k;
        worst_.metres = std::max(worst_.metres, m);
        worst_.degrees = std::max(worst_.degrees, d);
    }

    // Every station taken and within the tolerances; on failure, the first
    // station out of them and the worst differences. Returns the worst differences.
    TWorst Expect() const
    {
        EXPECT_EQ(count_, want_.size()) << "stations calculated";
        EXPECT_EQ(first_, NoStation) << "station " << first_ + 1 << " of " << count_ << "; worst " << worst_.metres
                                     << " m, " << worst_.degrees << " deg";
        return worst_;
    }

private:
    static constexpr std::size_t NoStation = SIZE_MAX;
    const std::vector<TResult>& want_;
    std::size_t count_ = 0;
    std::size_t first_ = NoStation;
    TWorst worst_;
};

// `got(k)`: the result of station k + 1.
template <class TGot>
TWorst ExpectAgreement(std::size_t count, const TGot& got, const std::vector<TResult>& want)
{
    TAgreement agreement(want);
    for (std::size_t k = 0; k < count; ++k) agreement.Take(got(k));
    return agreement.Expect();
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

// The run straight over the log's arrays with one vector version; the
// arrays are kept for the next run.
struct TArrayRun {
    std::vector<double> working, results;
    SurveyCourse::TCourseArrays run;

    void Run(const TLog& log, double plane, SurveyCourse::TMinimumCurvatureKernelFunction kernel);
    std::size_t Count() const { return run.stations - 1; }
    TResult At(std::size_t k) const
    {
        const auto r = run.Results();
        return {r[1][k], r[2][k], r[3][k], r[4][k], r[5][k], r[6][k], r[7][k], r[8][k], r[0][k]};
    }
};

void TArrayRun::Run(const TLog& log, double plane, SurveyCourse::TMinimumCurvatureKernelFunction kernel)
{
    const std::size_t stations = log.depth.size();
    working.resize(SurveyCourse::TCourseArrays::WorkingArrays * stations);
    results.resize(SurveyCourse::TCourseArrays::ResultArrays * (stations - 1));
    run = {};
    run.stations = stations;
    run.depth = log.depth.data();
    run.inclination = log.inc.data();
    run.azimuth = log.azi.data();
    run.startNorth = log.startNorth;
    run.startEast = log.startEast;
    run.startVertical = log.startVertical;
    run.plane = plane;
    run.Place(working.data(), results.data(), stations);
    SurveyCourse::CalculateRun(SurveyCourse::EMethod::MinimumCurvature, run, kernel);
}

TWorst ExpectArrayRunAgrees(const TLog& log, double plane, SurveyCourse::TMinimumCurvatureKernelFunction kernel,
                            const std::vector<TResult>& want, TArrayRun& arrays)
{
    arrays.Run(log, plane, kernel);
    return ExpectAgreement(
        arrays.Count(), [&arrays](std::size_t k) { return arrays.At(k); }, want);
}

void ExpectArrayRunAgrees(const TLog& log, double plane, SurveyCourse::TMinimumCurvatureKernelFunction kernel,
                          const std::vector<TResult>& want)
{
    TArrayRun arrays;
    ExpectArrayRunAgrees(log, plane, kernel, want, arrays);
}

TResult ResultOf(const TSurveyLogStation& s)
{
    return {s.GetNorthSouth(),      s.GetEastWest(),        s.GetTrueVerticalDepth(),
            s.GetDogLeg(),          s.GetClosureDistance(), s.GetClosureDirection(),
            s.GetVerticalSection(), s.GetLeftRight(),       s.GetCourseLength()};
}

TSurveyLogStation TieIn(const TLog& log)
{
    TSurveyLogStation tieIn(log.depth[0], log.inc[0], log.azi[0]);
    tieIn.SetCoordinates(log.startNorth, log.startEast, log.startVertical);
    return tieIn;
}

void Configure(TSurveyLog& survey, const TLog& log, double plane, std::uint16_t method)
{
    survey.SetSettings(TieIn(log), plane, method, TSurveyLogSettings::ActiveSurvey, 10, 0, 0xFF);
}

// `take(result)` for each of the log's stations in order, read in place.
template <class TTake>
void VisitResults(const TSurveyLog& survey, const TTake& take)
{
    survey.VisitStations([&take](const TSurveyLogStation& s, int, bool isTieIn) {
        if (!isTieIn) take(ResultOf(s));
    });
}

std::vector<TResult> Results(const TSurveyLog& survey)
{
    std::vector<TResult> out;
    out.reserve(static_cast<std::size_t>(survey.GetStationCount()));
    VisitResults(survey, [&out](const TResult& r) { out.push_back(r); });
    return out;
}

void AddStations(TSurveyLog& survey, const TLog& log)
{
    for (std::size_t k = 1; k < log.depth.size(); ++k)
        survey.AddStation(TSurveyLogStation(log.depth[k], log.inc[k], log.azi[k]));
}

std::vector<TResult> SurveyLogRun(const TLog& log, double plane)
{
    TSurveyLog survey(0xFF, "Agreement");
    Configure(survey, log, plane, TSurveyLogStation::MinimumCurvature);
    AddStations(survey, log);
    survey.Recalculate();
    return Results(survey);
}

// One well of `stations` stations along about 6 km of hole from a tie-in at
// 100 m, the same well for every count (the stations closer together the
// more there are): a vertical top, a near-vertical stretch, a build-up to
// 35 deg, a hold, a turn from 340 deg through north to 25 deg while building
// on, a near-horizontal stretch either side of 90 deg, and a turn back
// through north. Each station's angles carry a little measurement noise, so
// some courses fall within the straight limit and most do not.
TLog DesignedWell(std::size_t stations)
{
    struct TShape {
        double at, inc, azi;  // share of the hole; degrees, the azimuth unwrapped
    };
    static constexpr TShape Shape[] = {{0.00, 0, 0},      {0.03, 0, 0},     {0.04, 0.3, 200}, {0.10, 0.6, 250},
                                       {0.25, 35, 340},   {0.40, 35, 340},  {0.55, 60, 385},  {0.68, 89.6, 385},
                                       {0.85, 90.4, 390}, {1.00, 88.0, 330}};
    constexpr double Hole = 6000;
    std::mt19937_64 rng(stations);
    std::uniform_real_distribution<double> spacing(0.8, 1.2);
    std::normal_distribution<double> noise(0, 0.01);
    TLog log{std::to_string(stations) + " stations of the designed well", {100}, {0}, {0}};
    log.startNorth = 3.5;
    log.startEast = -1.25;
    log.startVertical = 99.8;
    for (auto* v : {&log.depth, &log.inc, &log.azi}) v->reserve(stations + 1);
    std::size_t leg = 0;
    for (std::size_t k = 1; k <= stations; ++k) {
        const double at = static_cast<double>(k) / static_cast<double>(stations);
        while (Shape[leg + 1].at < at) ++leg;
        const TShape& a = Shape[leg];
        const TShape& b = Shape[leg + 1];
        const double t = (at - a.at) / (b.at - a.at);
        log.depth.push_back(log.depth.back() + Hole / static_cast<double>(stations) * spacing(rng));
        // The vertical top is measured as exactly vertical.
        const bool vertical = b.inc == 0;
        const double inc = vertical ? 0.0 : std::max(0.0, a.inc + (b.inc - a.inc) * t + noise(rng));
        const double azi = std::fmod(a.azi + (b.azi - a.azi) * t + noise(rng) + 720, 360);
        // The angles as a station holds them, so every calculation starts
        // from the same bits: on courses of millimetres a last-place change
        // of an angle moves the dog leg per 30 m by more than 1e-9 deg.
        log.inc.push_back(TStationOrientation::WrapHalfTurn(inc * Deg));
        log.azi.push_back(TStationOrientation::WrapFullTurn(azi * Deg));
    }
    return log;
}

// The stations one by one, each from the one above (the first from the
// tie-in): the calculation a station gets on its own. Into `out`, whose
// memory is used again.
void StationByStation(const TLog& log, double plane, std::vector<TResult>& out)
{
    out.clear();
    out.reserve(log.depth.size() - 1);
    TSurveyLogStation previous = TieIn(log);
    for (std::size_t k = 1; k < log.depth.size(); ++k) {
        TSurveyLogStation here(log.depth[k], log.inc[k], log.azi[k]);
        here.CalculatePosition(plane, previous, TSurveyLogStation::MinimumCurvature);
        out.push_back(ResultOf(here));
        previous = here;
    }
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

// Whatever else changed with it, a log given a new plane holds the very bits
// a log of the same stations and settings calculated once holds: where only
// the plane changed, as where the stations, tie-in or method changed too.
TEST(WholeLogAgreement, ANewPlaneGivesTheBitsOfAFreshCalculation)
{
    // Over a few blocks of the whole-log pass, turns beyond 90 deg included.
    const TLog well = RandomLog(3000, 8, false, true);
    const double plane = 305 * Deg;
    const double newPlane = 47 * Deg;
    const auto station = [](const TLog& log, std::size_t k) {
        return TSurveyLogStation(log.depth[k], log.inc[k], log.azi[k]);
    };
    const auto erase = [](TLog& log, std::size_t k) {
        for (auto* v : {&log.depth, &log.inc, &log.azi}) v->erase(v->begin() + static_cast<std::ptrdiff_t>(k));
    };
    struct TCase {
        const char* name;
        // Changes the log and the stations and tie-in it should end with.
        std::function<void(TSurveyLog& survey, TLog& log)> change;
        std::uint16_t method = TSurveyLogStation::MinimumCurvature;
    };
    const std::vector<TCase> cases =
        {
            {"only the plane", [](TSurveyLog&, TLog&) {}},
            {"the plane, back and again",
             [newPlane, plane](TSurveyLog& survey, TLog& log) {
        Configure(survey, log, newPlane, TSurveyLogStation::MinimumCurvature);
        Configure(survey, log, plane, TSurveyLogStation::MinimumCurvature);
             }},
            {"a station replaced, not recalculated",
             [&station](TSurveyLog& survey, TLog& log) {
        log.azi[1500] += 0.2;
        survey.AddStation(station(log, 1500));
             }},
                             {"a station added and recalculated from it",
                              [&station](TSurveyLog& survey, TLog& log) {
        log.depth.push_back(log.depth.back() + 7);
        log.inc.push_back(0.4);
        log.azi.push_back(1.1);
        survey.AddStation(station(log, log.depth.size() - 1));
        survey.Recalculate(DepthKey(log.depth.back()));
                              }},
        {"a station removed, not recalculated",
         [&erase](TSurveyLog& survey, TLog& log) {
        survey.RemoveStation(DepthKey(log.depth[1200]));
        erase(log, 1200);
         }},
        {"the last station removed",
         [&erase](TSurveyLog& survey, TLog& log) {
        survey.RemoveStation(DepthKey(log.depth.back()));
        erase(log, log.depth.size() - 1);
         }},
        {"the tie-in moved", [](TSurveyLog&, TLog& log) { log.startNorth += 12.5; }},
        {"the tie-in's depth", [](TSurveyLog&, TLog& log) { log.depth[0] -= 3; }},
        {"the tie-in's angles", [](TSurveyLog&, TLog& log) { log.inc[0] += 0.01; }},
        {"another method", [](TSurveyLog&, TLog&) {}, TSurveyLogStation::RadiusOfCurvature},
        {"another method, then the plane alone",
         [plane](TSurveyLog& survey, TLog& log) { Configure(survey, log, plane, TSurveyLogStation::AverageAngle); },
         TSurveyLogStation::AverageAngle},
        };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TLog log = well;
        TSurveyLog survey(0xFF, "Changed");
        Configure(survey, log, plane, TSurveyLogStation::MinimumCurvature);
        AddStations(survey, log);
        survey.Recalculate();
        c.change(survey, log);
        Configure(survey, log, newPlane, c.method);

        TSurveyLog fresh(0xFF, "Fresh");
        Configure(fresh, log, newPlane, c.method);
        AddStations(fresh, log);
        fresh.Recalculate();
        const std::vector<TResult> got = Results(survey);
        const std::vector<TResult> want = Results(fresh);
        ASSERT_EQ(got.size(), log.depth.size() - 1);
        ASSERT_EQ(got.size(), want.size());
        const auto bits = [](const TResult& r) {
            return std::vector<std::uint64_t>{
                std::bit_cast<std::uint64_t>(r.north),    std::bit_cast<std::uint64_t>(r.east),
                std::bit_cast<std::uint64_t>(r.vertical), std::bit_cast<std::uint64_t>(r.dogLeg),
                std::bit_cast<std::uint64_t>(r.distance), std::bit_cast<std::uint64_t>(r.direction),
                std::bit_cast<std::uint64_t>(r.section),  std::bit_cast<std::uint64_t>(r.leftRight),
                std::bit_cast<std::uint64_t>(r.course)};
        };
        std::size_t differing = 0, first = got.size();
        for (std::size_t k = 0; k < got.size(); ++k) {
            if (bits(got[k]) == bits(want[k])) continue;
            ++differing;
            first = std::min(first, k);
        }
        EXPECT_EQ(differing, 0u) << "the first at station " << first + 1;
    }
}

// Every way the program calculates a log's stations, on the designed well,
// against the station-by-station calculation.
class CalculationPaths : public testing::TestWithParam<std::size_t> {
protected:
    void Report(const std::string& path, const TWorst& worst)
    {
        std::printf("[  worst   ] %zu stations, %s: %.3g m, %.3g deg\n", GetParam(), path.c_str(), worst.metres,
                    worst.degrees);
    }
    // The results the log's stations hold against `want`.
    void Check(const std::string& path, const TSurveyLog& survey, const std::vector<TResult>& want)
    {
        SCOPED_TRACE(path);
        TAgreement agreement(want);
        VisitResults(survey, [&agreement](const TResult& r) { agreement.Take(r); });
        Report(path, agreement.Expect());
    }
};

TEST_P(CalculationPaths, EveryPathAgreesWithTheStationByStationCalculation)
{
    TLog log = DesignedWell(GetParam());
    const double plane = 305 * Deg;
    const double newPlane = 47 * Deg;
    std::vector<TResult> want;
    StationByStation(log, plane, want);
    {
        SCOPED_TRACE("the C library's functions");
        TAgreement agreement(want);
        ReferenceRun(log, plane, [&agreement](const TResult& r) { agreement.Take(r); });
        Report("the C library's functions", agreement.Expect());
    }
    TArrayRun arrays;
    for (const auto& kernel : SurveyCourse::MinimumCurvatureKernels()) {
        const std::string path = "the run over arrays, " + kernel.name;
        SCOPED_TRACE(path);
        Report(path, ExpectArrayRunAgrees(log, plane, kernel.run, want, arrays));
    }
    arrays = {};

    TSurveyLog survey(0xFF, "Agreement");
    Configure(survey, log, plane, TSurveyLogStation::MinimumCurvature);
    AddStations(survey, log);
    survey.Recalculate();
    Check("the whole log", survey, want);

    // Every station's closure changes; its position does not.
    StationByStation(log, newPlane, want);
    Configure(survey, log, newPlane, TSurveyLogStation::MinimumCurvature);
    Check("the whole log with a new plane", survey, want);

    // Every station's position changes.
    log.startNorth += 250.5;
    log.startEast -= 40.25;
    log.startVertical += 3;
    StationByStation(log, newPlane, want);
    Configure(survey, log, newPlane, TSurveyLogStation::MinimumCurvature);
    Check("the whole log with a new tie-in", survey, want);

    // Every station's course and closure changes twice.
    Configure(survey, log, newPlane, TSurveyLogStation::RadiusOfCurvature);
    Configure(survey, log, newPlane, TSurveyLogStation::MinimumCurvature);
    Check("the whole log with another method and back", survey, want);
}

INSTANTIATE_TEST_SUITE_P(DesignedWell, CalculationPaths, testing::Values(1000, 10000, 100000, 1000000),
                         [](const testing::TestParamInfo<std::size_t>& info) {
    return std::to_string(info.param) + "Stations";
});
