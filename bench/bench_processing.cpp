// Processing of 10,000 synthetic gyro stations: sensor correction and the
// north-seeking solve, as a survey reprocess does them; one solve with either
// start search; and a raw-station set of 10,000 or 100,000 stations
// reprocessed on 1 thread, 8 threads or one per usable CPU (0). Run by hand:
//   build/default/bench/bench_processing
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/DataModels/QVCalibration.h"
#include "core/DataModels/RawStations.h"
#include "core/DataModels/StationSettings.h"
#include "core/Logging/LogManager.h"
#include "core/PacketModels/GyroDataModel.h"
#include "core/Processing/QVDataProcessor.h"
#include "core/Processing/ZD4KProcess.h"
#include "core/Settings/DisplaySettingsEx.h"
#include "core/Settings/SurveySettings.h"
#include "platform/UsableCpus.h"
#include "bench/SyntheticSurveyFile.h"
#include "tests/sim/SyntheticStation.h"

namespace {

constexpr int StationCount = 10000;
constexpr double Deg = 3.14159265358979323846 / 180.0;

// A tool pose drawn at random: inclination up to 89 degrees, any azimuth,
// tool face and indexer angle, latitude within 70 degrees of the equator,
// and gyro noise of 0.05 degree an hour.
qvsim::TSynthPose RandomPose(qvsim::TSynthRandom& rng)
{
    qvsim::TSynthPose pose;
    pose.inclinationDeg = 89.0 * rng.Uniform();
    pose.azimuthDeg = 360.0 * rng.Uniform();
    pose.toolFaceDeg = 360.0 * rng.Uniform();
    pose.latitudeDeg = -70.0 + 140.0 * rng.Uniform();
    pose.indexer = static_cast<std::int32_t>(14400 * rng.Uniform()) - 7200;
    pose.gyroNoise = 0.05 * Deg / 3600.0;
    return pose;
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
        const auto cal = benchsurvey::Calibration();
        const auto bytes = cal.RecordBytes();
        std::memcpy(s.record.Bytes.data(), bytes.data(), CalibrationRecord::Size);
        qvsim::TSynthRandom rng(42);
        for (int i = 0; i < StationCount; ++i) {
            const qvsim::TSynthPose pose = RandomPose(rng);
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
    const auto search = state.range(0) == 0 ? TZD4KProcess::TStartSearch::FromEstimate
                                            : TZD4KProcess::TStartSearch::FixedStarts;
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
        solve.SetStartSearch(search);
        benchmark::DoNotOptimize(solve.Solve(r, s.record, s.latitudes[0], gyro, 2, false, 0.0));
        evaluations = solve.GetEvaluations();
    }
    state.SetLabel(state.range(0) == 0 ? "from estimate" : "fixed starts");
    state.counters["objective_calls"] = evaluations;
}
BENCHMARK(BM_SolveOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The survey settings a raw-station set reads: one latitude, no offsets.
class TBenchStationSettings : public IStationSettings {
public:
    TBenchStationSettings() { Survey.SetLatitude(ReprocessLatitudeDeg * Deg); }
    TSurveySettings& GetSurveySettings() const override { return Survey; }
    TDisplaySettingsEx& GetDisplaySettings() const override { return Display; }
    double GetInclinationOffset() const override { return 0.0; }
    double GetAzimuthOffset() const override { return 0.0; }
    double GetToolFaceOffset() const override { return 0.0; }
    bool UsePreferredAzimuth() const override { return false; }
    bool PreferredAzimuthFromLastStation() const override { return true; }
    double GetExpectedGt() const override { return 1.0; }
    std::string ExpectedGtText() const override { return "1.0000"; }

    static constexpr double ReprocessLatitudeDeg = 52.0;
    mutable TSurveySettings Survey;
    mutable TDisplaySettingsEx Display;
};

// A raw-station set of `count` stations at one latitude, with the
// calibration active, in a folder of its own removed at the end.
struct TRawStationSet {
    explicit TRawStationSet(int count)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qvbench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        folder = pattern;
        holder = std::make_unique<TQVCalibration>(folder.string());
        const auto cal = benchsurvey::Calibration();
        holder->Activate(benchsurvey::CalibrationItem(cal));
        stations = std::make_unique<TRawStations>(settings, *holder);
        qvsim::TSynthRandom rng(11);
        for (int i = 0; i < count; ++i) {
            // One survey: every station at the survey's latitude.
            qvsim::TSynthPose pose = RandomPose(rng);
            pose.latitudeDeg = TBenchStationSettings::ReprocessLatitudeDeg;
            const auto st = qvsim::MakeSyntheticStation(cal, pose, &rng);
            const auto packet = qvsim::SyntheticGyroPacket(st, static_cast<std::uint16_t>(i + 1), 1700000000u + i);
            stations->InsertStation(TRawStation(i + 1, TGyroDataModel(packet.data(), packet.size())));
        }
    }
    ~TRawStationSet()
    {
        stations.reset();
        holder.reset();
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
    std::filesystem::path folder;
    TBenchStationSettings settings;
    std::unique_ptr<TQVCalibration> holder;
    std::unique_ptr<TRawStations> stations;
};

TRawStationSet& RawStationSet(int count)
{
    static auto* sets = new std::map<int, std::unique_ptr<TRawStationSet>>;
    auto& set = (*sets)[count];
    if (!set) {
        // Nothing drains the log queues here; keep them from growing.
        TLogManager::Instance().SoftwareLog().SetLevel(LogError);
        set = std::make_unique<TRawStationSet>(count);
        // Freed at exit before the program's statics the sets use, which
        // the first one made (a calibration item locks one as it goes).
        if (sets->size() == 1)
            std::atexit([] { sets->clear(); });
    }
    return *set;
}

// Arguments: stations, threads (0: one per CPU this process may use).
void BM_ReprocessAll(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const unsigned threads = static_cast<unsigned>(state.range(1));
    TRawStations& stations = *RawStationSet(count).stations;
    stations.SetProcessingThreads(threads);
    for (auto _ : state)
        benchmark::DoNotOptimize(stations.ReprocessAll());
    stations.SetProcessingThreads(0);
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["threads"] = threads != 0 ? threads : qvp::UsableCpuCount();
}
BENCHMARK(BM_ReprocessAll)
    ->Args({10000, 1})
    ->Args({10000, 8})
    ->Args({10000, 0})
    ->Args({100000, 1})
    ->Args({100000, 8})
    ->Args({100000, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
