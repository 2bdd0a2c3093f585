// Adding 10,000 measured stations one at a time to the active log of a
// collection that also holds two offset logs of 10,000 stations each; every
// addition recomputes the log and its distances to both offsets.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "core/SurveyLogs/SurveyLogs.h"

namespace {

constexpr int StationCount = 10000;
constexpr double Deg = std::numbers::pi / 180;

void FillOffset(TSurveyLogs& logs, const std::string& name, double east)
{
    logs.AddSurveyLog(name);
    logs.EditSurveyLog(name, [&](TSurveyLog& log) {
        TSurveyLogStation tieIn(0, 0, 0);
        tieIn.SetCoordinates(0, east, 0);
        log.SetSettings(tieIn, 0, 0, TSurveyLogSettings::CollisionDetectSurvey, 10, 0, 1);
        for (int k = 1; k <= StationCount; ++k)
            log.AddStation(TSurveyLogStation(k * 3.0, std::min(0.01 * k, 60.0) * Deg, 200 * Deg));
        log.Recalculate();
    });
}

void AddStationsOneAtATime(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        TSurveyLogs logs;
        logs.AddSurveyLog("Active");
        FillOffset(logs, "Offset 1", 30);
        FillOffset(logs, "Offset 2", -40);
        logs.UpdateDistances();
        state.ResumeTiming();
        for (int k = 1; k <= StationCount; ++k) {
            TStationOrientation o;
            o.SetAngles(std::min(0.012 * k, 70.0) * Deg, 0, 20 * Deg, 0);
            TBaseStation base(0, k, 1700000000 + k);
            base.SetDepth(k * 3.0);
            logs.AddStationToActiveLog(o, base, TQualityControl(), "");
        }
        benchmark::DoNotOptimize(logs.GetActiveStationCount());
    }
    state.SetItemsProcessed(state.iterations() * StationCount);
}

}  // namespace

BENCHMARK(AddStationsOneAtATime)->Unit(benchmark::kSecond)->Iterations(1);
