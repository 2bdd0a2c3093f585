// Processing of 10,000 synthetic gyro stations: sensor correction and the
// north-seeking solve, as a survey reprocess does them. Run by hand:
//   build/default/bench/bench_processing
#include <cmath>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "PacketModels/GyroDataModel.h"
#include "Processing/QVDataProcessor.h"
#include "Processing/ZD4KProcess.h"
#include "SyntheticStation.h"

namespace {

constexpr int StationCount = 10000;
constexpr double Deg = 3.14159265358979323846 / 180.0;

qvsim::TSynthCalibration Calibration()
{
    qvsim::TSynthCalibration cal;
    cal.matrix = {{{1.0213, 0.0041, -0.0027}, {-0.0033, 0.9871, 0.0052}, {0.0019, -0.0046, 1.0112}}};
    cal.offsets = {1.5031, 1.4962, 1.5108};
    cal.gyroScale = {1.213e7, 0.987e7};
    return cal;
}

struct TStations {
    CalibrationRecord record;
    std::vector<TGyroDataModel> models;
    std::vector<double> latitudes;
};

const TStations& Stations()
{
    static const TStations stations = [] {
        TStations s;
        const auto cal = Calibration();
        const auto bytes = cal.RecordBytes();
        std::memcpy(s.record.Bytes.data(), bytes.data(), CalibrationRecord::Size);
        qvsim::TSynthRandom rng(42);
        for (int i = 0; i < StationCount; ++i) {
            qvsim::TSynthPose pose;
            pose.inclinationDeg = 89.0 * rng.Uniform();
            pose.azimuthDeg = 360.0 * rng.Uniform();
            pose.toolFaceDeg = 360.0 * rng.Uniform();
            pose.latitudeDeg = -70.0 + 140.0 * rng.Uniform();
            pose.indexer = static_cast<std::int32_t>(14400 * rng.Uniform()) - 7200;
            pose.gyroNoise = 0.05 * Deg / 3600.0;
            const auto st = qvsim::MakeSyntheticStation(cal, pose, &rng);
            const auto packet = qvsim::SyntheticGyroPacket(st, static_cast<std::uint16_t>(i + 1), 1700000000u + i);
            s.models.emplace_back(packet.data(), packet.size());
            s.latitudes.push_back(pose.latitudeDeg * Deg);
        }
        return s;
    }();
    return stations;
}

void BM_Process10000Stations(benchmark::State& state)
{
    const TStations& s = Stations();
    const TQVDataProcessor processor(s.record);
    int failed = 0;
    for (auto _ : state) {
        for (int i = 0; i < StationCount; ++i) {
            TResultType result;
            if (!processor.Process(s.models[i], result, s.latitudes[i], false, 0.0))
                ++failed;
            benchmark::DoNotOptimize(result.GetAzimuth());
        }
    }
    state.SetItemsProcessed(state.iterations() * StationCount);
    state.counters["failed"] = failed;
    // Seconds per million stations = microseconds per station.
    state.counters["us_per_station"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * StationCount / 1e6,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Process10000Stations)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_SolveOnly(benchmark::State& state)
{
    const TStations& s = Stations();
    TResultType calibrated;
    const TQVDataProcessor processor(s.record);
    std::array<std::int32_t, 3> counts{};
    std::int16_t temperature = 0;
    s.models[0].GetAccelSums(counts, temperature);
    processor.CalibrateSample(counts, temperature, calibrated);
    TGyroDataModel::TRecord gyro{};
    s.models[0].GetRecord(gyro);
    int evaluations = 0;
    for (auto _ : state) {
        TResultRecord r = calibrated.GetRecord();
        TZD4KProcess solve;
        solve.SetObjectiveVariant(3);
        benchmark::DoNotOptimize(solve.Solve(r, s.record, s.latitudes[0], gyro, 2, false, 0.0));
        evaluations = solve.GetEvaluations();
    }
    state.counters["objective_calls"] = evaluations;
}
BENCHMARK(BM_SolveOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
