// Saving and loading a survey document of 10,000 and 100,000 measured
// stations (bench/SyntheticSurveyFile.h: the raw stations, the survey's own
// log holding them, two neighbouring wells and a time/depth log), and bare
// parses of the same file for comparison: by the JSON library alone on one
// thread, and as the load parses, on its threads (BM_ParseFileParallel, the
// baseline the load is held against: its cost above it is the checking and
// the building). BM_LoadPeakMemory loads the file in a
// process of its own and reports that process's peak resident memory
// against the file's size. Run by hand:
//   build/default/bench/bench_survey_document
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/FreshProcess.h"
#include "bench/SyntheticSurveyFile.h"
#include "core/DataModels/RawStations.h"
#include "core/DataModels/SurveyFile.h"
#include "core/DataModels/SurveyFileReader.h"
#include "core/DataModels/SurveyFileScanner.h"
#include "platform/UsableCpus.h"

namespace {

using benchsurvey::TDocument;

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

// The documents and their files, made once per count.
std::map<int, TFixture>& Fixtures()
{
    static auto* fixtures = new std::map<int, TFixture>;
    return *fixtures;
}

// The document of `count` stations and its file.
TFixture& Fixture(int count)
{
    auto found = Fixtures().find(count);
    if (found != Fixtures().end())
        return found->second;
    TFixture f;
    std::string pattern = (std::filesystem::temp_directory_path() / "qvbench-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        std::abort();
    f.folder = pattern;
    f.path = (f.folder / "Bench.qvd").string();
    f.source = std::make_unique<TDocument>(f.folder / "source");
    benchsurvey::FillDocument(*f.source, count);
    f.source->doc.SaveToFile(f.path);
    // Freed at exit before the program's statics the documents use, which
    // the first one made.
    if (Fixtures().empty())
        std::atexit([] { Fixtures().clear(); });
    return Fixtures().emplace(count, std::move(f)).first->second;
}

double FileMegabytes(const std::string& path)
{
    return static_cast<double>(std::filesystem::file_size(path)) / 1e6;
}

void BM_SaveDocument(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    TFixture& f = Fixture(count);
    for (auto _ : state)
        benchmark::DoNotOptimize(f.source->doc.SaveToFile(f.path));
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["file_MB"] = FileMegabytes(f.path);
}
BENCHMARK(BM_SaveDocument)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_LoadDocument(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    TFixture& f = Fixture(count);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto fresh = std::make_unique<TDocument>(f.folder / ("load" + std::to_string(round++)));
        state.ResumeTiming();
        if (!fresh->doc.LoadFromFile(f.path) || fresh->doc.GetRawStations()->GetCount() != count)
            state.SkipWithError("the file did not load whole");
        state.PauseTiming();
        fresh.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["file_MB"] = FileMegabytes(f.path);
}
BENCHMARK(BM_LoadDocument)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The child of BM_LoadPeakMemory: loads the file at args[0] into a fresh
// document in the folder args[1]; prints the seconds it took and its peak
// resident memory in MiB.
int LoadChild(const std::vector<std::string>& args)
{
    if (args.size() != 3)
        return 2;
    TLogManager::Instance().SoftwareLog().SetLevel(LogError);
    const auto start = std::chrono::steady_clock::now();
    {
        TDocument document(args[1]);
        if (!document.doc.LoadFromFile(args[0]) ||
            document.doc.GetRawStations()->GetCount() != std::atoi(args[2].c_str()))
            return 1;
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::printf("%.3f %.1f\n", took.count(), benchfresh::PeakResidentMiB());
    }
    return 0;
}

// The load in a process of its own (nothing else in its memory): its peak
// resident memory (the whole process) against the file's size.
void BM_LoadPeakMemory(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    TFixture& f = Fixture(count);
    int round = 0;
    for (auto _ : state) {
        const std::string folder = (f.folder / ("peak" + std::to_string(round++))).string();
        const benchfresh::TChildRun run = benchfresh::RunChild({f.path, folder, std::to_string(count)});
        if (!run.ok) {
            state.SkipWithError("the child did not load the file");
            break;
        }
        double seconds = 0, peakMiB = 0;
        if (std::sscanf(run.output.c_str(), "%lf %lf", &seconds, &peakMiB) != 2) {
            state.SkipWithError("the child said nothing");
            break;
        }
        state.SetIterationTime(seconds);
        state.counters["peak_MiB"] = peakMiB;
        state.counters["peak_per_file"] = peakMiB * 1048576.0 / (FileMegabytes(f.path) * 1e6);
    }
    state.counters["file_MB"] = FileMegabytes(f.path);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_LoadPeakMemory)->Arg(10000)->Arg(100000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Every raw station solved again, on the given number of threads.
void BM_ReprocessAll(benchmark::State& state)
{
    constexpr int Count = 10000;
    TFixture& f = Fixture(Count);
    TRawStations* stations = f.source->doc.GetRawStations();
    stations->SetProcessingThreads(static_cast<unsigned>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(stations->ReprocessAll());
    stations->SetProcessingThreads(0);
    state.SetItemsProcessed(state.iterations() * Count);
}
BENCHMARK(BM_ReprocessAll)->Arg(1)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// The file read and parsed by the JSON library alone, from a view of its
// bytes.
void BM_ParseFileOnly(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    TFixture& f = Fixture(count);
    for (auto _ : state) {
        const std::string bytes = TSurveyFile::ReadBytes(f.path);
        const TJson json = TJson::parse(std::string_view(bytes));
        benchmark::DoNotOptimize(json.size());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ParseFileOnly)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The parse the load is to be held against: the file's lists of stations
// found by the load's own scan and their elements parsed by the JSON library
// on as many threads as the load uses, in blocks of the load's size, and the
// rest of the document parsed; nothing built, every tree thrown away. (The
// single-threaded parse above is several times slower than the load, so a
// load "within 1.2 times the parse" said nothing.) The scan runs first and
// the parses after it, where the load overlaps them: if anything this
// baseline is slower than the load's own parsing.
class TElementBlocks : public TSurveyFileScanner::ISink {
public:
    void List(const std::string*) override {}
    bool Element(std::string_view text) override
    {
        if (blocks.empty() || blocks.back().size() == TSurveyFileReader::BlockStations) blocks.emplace_back();
        blocks.back().emplace_back(text);
        return true;
    }
    std::vector<std::vector<std::string>> blocks;
};

void BM_ParseFileParallel(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    TFixture& f = Fixture(count);
    const unsigned threads = std::max(1u, qvp::UsableCpuCount());
    for (auto _ : state) {
        const std::string bytes = TSurveyFile::ReadBytes(f.path);
        bool given = false;
        const TSurveyFileScanner::TSource source = [&](std::string& buffer) {
            if (given) return false;
            buffer.append(bytes);
            given = true;
            return true;
        };
        std::string rest;
        TElementBlocks elements;
        if (!TSurveyFileScanner::Scan(source, rest, elements)) {
            state.SkipWithError("the file did not scan");
            break;
        }
        std::atomic<std::size_t> next{0};
        std::atomic<std::size_t> parsed{0};
        std::vector<std::thread> workers;
        for (unsigned t = 0; t < threads; ++t)
            workers.emplace_back([&] {
                for (std::size_t b = next++; b < elements.blocks.size(); b = next++)
                    for (const std::string& text : elements.blocks[b])
                        parsed += TJson::parse(std::string_view(text)).size();
            });
        const TJson document = TJson::parse(std::string_view(rest));
        for (std::thread& w : workers) w.join();
        benchmark::DoNotOptimize(document.size() + parsed.load());
    }
    state.counters["threads"] = threads;
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ParseFileParallel)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

}  // namespace

BENCH_MAIN_WITH_CHILD(LoadChild)
