// Adding 10,000 measured stations one at a time to the active log of a
// collection that also holds two offset logs of 10,000 stations each; every
// addition recomputes the log and its distances to both offsets. And the
// import of a comma-separated file of 100,000 stations into an empty log:
// its check (what the import dialog shows before the import) and the import.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <fmt/format.h>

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

constexpr int ImportLineCount = 100000;

// Column titles, then a station every 0.25 m as a spreadsheet writes them.
std::vector<std::string> ImportLines()
{
    std::vector<std::string> lines{"Depth,Azimuth,Inclination"};
    for (int k = 1; k <= ImportLineCount; ++k)
        lines.push_back(fmt::format("{:.2f},{:.3f},{:.3f}", k * 0.25, std::fmod(12.5 + k * 0.001, 360.0),
                                    std::min(0.0005 * k, 89.0)));
    return lines;
}

void CheckCsvImport(benchmark::State& state)
{
    const std::vector<std::string> lines = ImportLines();
    const TSurveyLog log(0, "Imported");
    for (auto _ : state) {
        std::vector<std::string> refused;
        const int willAdd = log.CheckImport(lines, 0, 1, 2, {true}, false, refused);
        if (willAdd != ImportLineCount) state.SkipWithError("not every line was taken");
        benchmark::DoNotOptimize(willAdd);
    }
    state.SetItemsProcessed(state.iterations() * ImportLineCount);
}

void ImportCsv(benchmark::State& state)
{
    const std::vector<std::string> lines = ImportLines();
    for (auto _ : state) {
        TSurveyLog log(0, "Imported");
        int count = 0;
        log.ImportStations(lines, count, 0, 1, 2, {true}, false);
        if (count != ImportLineCount) state.SkipWithError("not every line was taken");
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(state.iterations() * ImportLineCount);
}

}  // namespace

BENCHMARK(CheckCsvImport)->Unit(benchmark::kMillisecond);
BENCHMARK(ImportCsv)->Unit(benchmark::kMillisecond);
BENCHMARK(AddStationsOneAtATime)->Unit(benchmark::kSecond)->Iterations(1);
