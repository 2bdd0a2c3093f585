// Saving and loading a survey document of 10,000 processed raw stations, and
// a bare parse of the same file for comparison: the load's cost above the
// parse is the checking and the readers. Run by hand:
//   build/default/bench/bench_survey_document
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include <benchmark/benchmark.h>

#include "core/DataModels/QVCalibration.h"
#include "core/DataModels/RawStations.h"
#include "core/DataModels/SurveyData.h"
#include "core/DataModels/SurveyFile.h"
#include "core/Logging/LogManager.h"
#include "core/Settings/OptionSettings.h"
#include "core/Settings/SettingsManager.h"
#include "core/Settings/SurveySettings.h"
#include "core/common/PacketBytes.h"
#include "tests/sim/SyntheticStation.h"

namespace {

constexpr int StationCount = 10000;
constexpr double Deg = 3.14159265358979323846 / 180.0;
constexpr double LatitudeDeg = 52.0;

qvsim::TSynthCalibration Calibration()
{
    qvsim::TSynthCalibration cal;
    cal.serial = "QV2041";
    cal.matrix = {{{1.0213, 0.0041, -0.0027}, {-0.0033, 0.9871, 0.0052}, {0.0019, -0.0046, 1.0112}}};
    cal.offsets = {1.5031, 1.4962, 1.5108};
    cal.gyroScale = {1.213e7, 0.987e7};
    return cal;
}

TCalItem CalibrationItem(const qvsim::TSynthCalibration& cal)
{
    const auto bytes = cal.RecordBytes();
    TCalItem item;
    if (!item.LoadFromToolResponse(BytesToHexText(bytes.data(), bytes.size()), cal.serial))
        std::abort();
    return item;
}

// A settings manager, calibration holder and document on a folder of their own.
struct TDocument {
    explicit TDocument(const std::filesystem::path& folder)
        : settings((folder / "Settings").string()), holder((folder / "Data").string())
    {
        settings.GetSurveySettings().SetLatitude(LatitudeDeg * Deg);
        settings.GetOptionSettings().SetSurveyName("Bench");
    }
    TSettingsManager settings;
    TQVCalibration holder;
    TSurveyData doc{settings, holder};
};

struct TFixture {
    TFixture() = default;
    TFixture(TFixture&&) = default;
    ~TFixture()
    {
        source.reset();
        std::error_code error;
        if (!folder.empty())
            std::filesystem::remove_all(folder, error);
    }
    std::filesystem::path folder;
    std::string path;
    std::unique_ptr<TDocument> source;
};

// The document measured station by station, as a wireline survey builds it,
// and its file.
TFixture& Fixture()
{
    static TFixture fixture = [] {
        // Nothing drains the log queues here; keep them from growing.
        TLogManager::Instance().SoftwareLog().SetLevel(LogError);
        TFixture f;
        std::string pattern = (std::filesystem::temp_directory_path() / "qvbench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        f.folder = pattern;
        f.path = (f.folder / "Bench.qvd").string();
        f.source = std::make_unique<TDocument>(f.folder / "source");
        const auto cal = Calibration();
        f.source->holder.Activate(CalibrationItem(cal));
        qvsim::TSynthRandom rng(7);
        for (int i = 0; i < StationCount; ++i) {
            qvsim::TSynthPose pose;
            pose.inclinationDeg = 5.0 + 80.0 * rng.Uniform();
            pose.azimuthDeg = 360.0 * rng.Uniform();
            pose.toolFaceDeg = 360.0 * rng.Uniform();
            pose.latitudeDeg = LatitudeDeg;
            pose.indexer = static_cast<std::int32_t>(14400 * rng.Uniform()) - 7200;
            const auto station = qvsim::MakeSyntheticStation(cal, pose, &rng);
            const auto packet = qvsim::SyntheticGyroPacket(station, static_cast<std::uint16_t>(i + 1),
                                                           1700000000u + 30u * static_cast<std::uint32_t>(i));
            f.source->doc.AddRawStation(TGyroDataModel(packet.data(), packet.size()), 95, 100.0 + 3.0 * i);
        }
        f.source->doc.SaveToFile(f.path);
        return f;
    }();
    return fixture;
}

void BM_SaveDocument(benchmark::State& state)
{
    TFixture& f = Fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.source->doc.SaveToFile(f.path));
    state.SetItemsProcessed(state.iterations() * StationCount);
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(f.path)) / 1e6;
}
BENCHMARK(BM_SaveDocument)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_LoadDocument(benchmark::State& state)
{
    TFixture& f = Fixture();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto fresh = std::make_unique<TDocument>(f.folder / ("load" + std::to_string(round++)));
        state.ResumeTiming();
        if (!fresh->doc.LoadFromFile(f.path) || fresh->doc.GetRawStations()->GetCount() != StationCount)
            state.SkipWithError("the file did not load whole");
        state.PauseTiming();
        fresh.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * StationCount);
}
BENCHMARK(BM_LoadDocument)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// Every raw station solved again, on the given number of threads.
void BM_ReprocessAll(benchmark::State& state)
{
    TFixture& f = Fixture();
    TRawStations* stations = f.source->doc.GetRawStations();
    stations->SetProcessingThreads(static_cast<unsigned>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(stations->ReprocessAll());
    stations->SetProcessingThreads(0);
    state.SetItemsProcessed(state.iterations() * StationCount);
}
BENCHMARK(BM_ReprocessAll)->Arg(1)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// The file read and parsed by the JSON library alone, from a view of its
// bytes as the load parses it.
void BM_ParseFileOnly(benchmark::State& state)
{
    TFixture& f = Fixture();
    for (auto _ : state) {
        const std::string bytes = TSurveyFile::ReadBytes(f.path);
        const TJson json = TJson::parse(std::string_view(bytes));
        benchmark::DoNotOptimize(json.size());
    }
    state.SetItemsProcessed(state.iterations() * StationCount);
}
BENCHMARK(BM_ParseFileOnly)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
