// Survey calculation of a 100,000-station log by each method; the
// items_per_second figure is stations per second. SurveyCalculation steps
// station by station; WholeLog recalculates a survey log at once (the log
// reads again only stations that changed and writes into a station only
// results that changed, so here it calculates every station and writes
// none); WholeLogNewPlane turns the vertical-section plane every time, so
// every station's section and left/right change and are written into it
// (nothing else a plane moves); Arrays is the arithmetic of the pass alone.
// With QV_BENCH_STATIONS=<file> the stations are also written to the file as
// "depth,inclination,azimuth" lines (radians) for bench/survey_calc_numpy.py.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <random>
#include <vector>

#include "core/Stations/SurveyCourse.h"
#include "core/Stations/SurveyLogStation.h"
#include "core/SurveyLogs/SurveyLog.h"

namespace {

constexpr int StationCount = 100000;

std::vector<TSurveyLogStation> MakeLog()
{
    std::mt19937_64 rng(7);
    std::normal_distribution<double> wiggle(0, 0.01);
    std::vector<TSurveyLogStation> log;
    log.reserve(StationCount);
    double inc = 0, azi = 1;
    for (int k = 0; k < StationCount; ++k) {
        inc = std::clamp(inc + 0.002 + wiggle(rng), 0.0, 1.5);
        azi += wiggle(rng);
        log.emplace_back(10.0 * k, inc, azi);
    }
    return log;
}

void SurveyCalculation(benchmark::State& state)
{
    const auto method = static_cast<std::uint16_t>(state.range(0));
    std::vector<TSurveyLogStation> log = MakeLog();
    for (auto _ : state) {
        for (std::size_t k = 1; k < log.size(); ++k) log[k].CalculatePosition(0.5, log[k - 1], method);
        benchmark::DoNotOptimize(log.back().GetNorthSouth());
    }
    state.SetItemsProcessed(state.iterations() * (StationCount - 1));
}

const struct TStationsFile {
    TStationsFile()
    {
        const char* path = std::getenv("QV_BENCH_STATIONS");
        if (!path) return;
        std::FILE* out = std::fopen(path, "w");
        if (!out) return;
        for (const TSurveyLogStation& s : MakeLog())
            std::fprintf(out, "%.17g,%.17g,%.17g\n", s.GetDepth(), s.GetSurveyInclination(), s.GetSurveyAzimuth());
        std::fclose(out);
    }
} StationsFile;

// The stations of MakeLog in a survey log on a tie-in at the origin, plane 0.5 rad.
void FillSurveyLog(TSurveyLog& log, std::uint16_t method)
{
    log.SetSettings(TSurveyLogStation(0, 0, 0), 0.5, method, TSurveyLogSettings::ActiveSurvey, 10, 0, 0xFF);
    // The first station lies at depth 0 like the tie-in: the same courses as above.
    for (const TSurveyLogStation& s : MakeLog()) log.AddStation(s);
}

void WholeLog(benchmark::State& state)
{
    const auto method = static_cast<std::uint16_t>(state.range(0));
    TSurveyLog log(0xFF, "Bench");
    FillSurveyLog(log, method);
    for (auto _ : state) {
        log.Recalculate();
        benchmark::DoNotOptimize(log.GetStationCount());
    }
    state.SetItemsProcessed(state.iterations() * (StationCount - 1));
}

void WholeLogNewPlane(benchmark::State& state)
{
    const auto method = static_cast<std::uint16_t>(state.range(0));
    TSurveyLog log(0xFF, "Bench");
    FillSurveyLog(log, method);
    log.Recalculate();
    double plane = 0.5;
    for (auto _ : state) {
        plane = plane == 0.5 ? 0.6 : 0.5;
        log.SetSettings(TSurveyLogStation(0, 0, 0), plane, method, TSurveyLogSettings::ActiveSurvey, 10, 0, 0xFF);
        benchmark::DoNotOptimize(log.GetStationCount());
    }
    state.SetItemsProcessed(state.iterations() * (StationCount - 1));
}

void Arrays(benchmark::State& state)
{
    const auto method = TSurveyLogStation::MethodOf(static_cast<std::uint16_t>(state.range(0)));
    const std::vector<TSurveyLogStation> log = MakeLog();
    SurveyCourse::TRun run;
    run.Resize(log.size());
    for (std::size_t k = 0; k < log.size(); ++k) {
        run.depth[k] = log[k].GetDepth();
        run.inclination[k] = log[k].GetSurveyInclination();
        run.azimuth[k] = log[k].GetSurveyAzimuth();
    }
    for (auto _ : state) {
        run.Calculate(method, 0.5);
        benchmark::DoNotOptimize(run.north.back());
    }
    state.SetItemsProcessed(state.iterations() * (StationCount - 1));
}

}  // namespace

BENCHMARK(WholeLog)
    ->Arg(TSurveyLogStation::MinimumCurvature)
    ->Arg(TSurveyLogStation::RadiusOfCurvature)
    ->Arg(TSurveyLogStation::BalancedTangential)
    ->Arg(TSurveyLogStation::AverageAngle)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(WholeLogNewPlane)->Arg(TSurveyLogStation::MinimumCurvature)->Unit(benchmark::kMillisecond);
BENCHMARK(Arrays)->Arg(TSurveyLogStation::MinimumCurvature)->Unit(benchmark::kMillisecond);
BENCHMARK(SurveyCalculation)
    ->Arg(TSurveyLogStation::MinimumCurvature)
    ->Arg(TSurveyLogStation::RadiusOfCurvature)
    ->Arg(TSurveyLogStation::BalancedTangential)
    ->Arg(TSurveyLogStation::AverageAngle)
    ->Unit(benchmark::kMillisecond);
