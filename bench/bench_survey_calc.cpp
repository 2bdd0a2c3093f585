// Survey calculation of a 100,000-station log by each method; the
// items_per_second figure is stations per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "Stations/SurveyLogStation.h"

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

}  // namespace

BENCHMARK(SurveyCalculation)
    ->Arg(TSurveyLogStation::MinimumCurvature)
    ->Arg(TSurveyLogStation::RadiusOfCurvature)
    ->Arg(TSurveyLogStation::BalancedTangential)
    ->Arg(TSurveyLogStation::AverageAngle)
    ->Unit(benchmark::kMillisecond);
