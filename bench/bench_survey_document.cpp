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
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/FreshProcess.h"
#include "bench/SyntheticSurveyFile.h"
#include "core/DataModels/RawStations.h"
#include "core/DataModels/SurveyFile.h"
#include "core/DataModels/SurveyFileElements.h"
#include "core/DataModels/SurveyFileReader.h"
#include "core/DataModels/SurveyFileScanner.h"
#include "core/common/BoundedJson.h"
#include "platform/RegularFile.h"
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

double ParseLikeLoad(const std::string& path, unsigned& threads);

// Each load is preceded by the parse it is held against (BM_ParseFileParallel),
// so both meet the same load of the machine; "load_per_parse" is the loads'
// time over the parses'.
void BM_LoadDocument(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    TFixture& f = Fixture(count);
    int round = 0;
    double loads = 0, parses = 0;
    unsigned threads = 0;
    for (auto _ : state) {
        const double parse = ParseLikeLoad(f.path, threads);
        auto fresh = std::make_unique<TDocument>(f.folder / ("load" + std::to_string(round++)));
        const auto start = std::chrono::steady_clock::now();
        const bool whole = fresh->doc.LoadFromFile(f.path) && fresh->doc.GetRawStations()->GetCount() == count;
        const double load = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        fresh.reset();
        if (!whole || parse < 0) {
            state.SkipWithError("the file did not load whole");
            break;
        }
        state.SetIterationTime(load);
        loads += load;
        parses += parse;
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["file_MB"] = FileMegabytes(f.path);
    state.counters["parse_ms"] = state.iterations() > 0 ? 1e3 * parses / static_cast<double>(state.iterations()) : 0;
    state.counters["load_per_parse"] = parses > 0 ? loads / parses : 0;
    state.counters["threads"] = threads;
}
BENCHMARK(BM_LoadDocument)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseManualTime();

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

// The parse the load is held against, as fast as the load's own: the file
// read piece by piece as the load reads it, its lists of stations found by
// the load's scan, their elements read as the load reads them (straight from
// the text when written as a save writes them, else by the load's JSON
// parser) in blocks of the load's size on every usable CPU (the scanning
// thread too, when the helpers fall behind), and the rest of the document
// parsed; every value and tree thrown away, no station built. What a load takes above it is its
// checking and building. (The library's parse of the whole text on one
// thread, above, is several times slower than the load: a load "within 1.2
// times" that said nothing.)
class TParseLikeLoad : public TSurveyFileScanner::ISink {
public:
    TParseLikeLoad() : cpus_(std::max(qvp::UsableCpuCount(), 1u))
    {
        for (unsigned t = 1; t < cpus_; ++t)
            helpers_.emplace_back([this] {
                while (std::unique_ptr<TBlock> block = Take(true)) Parse(*block);
            });
    }
    ~TParseLikeLoad() override { Finish(); }
    TParseLikeLoad(const TParseLikeLoad&) = delete;
    TParseLikeLoad& operator=(const TParseLikeLoad&) = delete;

    // A raw station stands two levels down in the file, a survey log's four.
    void List(const std::string* log) override
    {
        Submit();
        outer_ = log ? 4 : 2;
    }
    bool Element(std::string_view text) override
    {
        if (!current_) {
            current_ = std::make_unique<TBlock>();
            current_->outer = outer_;
        }
        current_->text.append(text);
        current_->ends.push_back(current_->text.size());
        if (current_->ends.size() == TSurveyFileReader::BlockStations) Submit();
        return !failed_;
    }
    // Every block parsed; false when one was no JSON.
    bool Finish()
    {
        Submit();
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            ending_ = true;
        }
        ready_.notify_all();
        while (std::unique_ptr<TBlock> block = Take(false)) Parse(*block);
        for (std::thread& helper : helpers_)
            if (helper.joinable()) helper.join();
        return !failed_;
    }
    unsigned Threads() const { return cpus_; }

private:
    struct TBlock {
        std::size_t outer = 0;
        std::string text;
        std::vector<std::size_t> ends;
    };

    void Submit()
    {
        if (!current_) return;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            waiting_.push_back(std::move(current_));
        }
        ready_.notify_one();
        for (;;) {
            std::unique_ptr<TBlock> block;
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                if (waiting_.size() <= 2 * cpus_) return;
                block = std::move(waiting_.front());
                waiting_.pop_front();
            }
            Parse(*block);
        }
    }
    std::unique_ptr<TBlock> Take(bool wait)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (wait) ready_.wait(lock, [this] { return !waiting_.empty() || ending_; });
        if (waiting_.empty()) return nullptr;
        std::unique_ptr<TBlock> block = std::move(waiting_.front());
        waiting_.pop_front();
        return block;
    }
    void Parse(const TBlock& block)
    {
        TRawStation::TStored raw;
        TSurveyLogStation::TStored logged;
        std::int32_t number = 0;
        std::size_t hash = 0;
        std::size_t from = 0;
        for (const std::size_t end : block.ends) {
            const std::string_view text = std::string_view(block.text).substr(from, end - from);
            from = end;
            // The load's own reading of an element as a save writes it.
            if (block.outer == 2 ? TSurveyFileElements::ReadRawStation(text, raw, number, hash)
                                 : TSurveyFileElements::ReadLogStation(text, logged, number))
                continue;
            TJson element;
            std::string detail;
            if (TBoundedJson::Parse(text, TSurveyFile::MaxDepth, element, detail, block.outer) !=
                TBoundedJson::EParse::Done)
                failed_ = true;
        }
    }

    const unsigned cpus_;
    std::size_t outer_ = 2;
    std::unique_ptr<TBlock> current_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::unique_ptr<TBlock>> waiting_;
    bool ending_ = false;
    std::atomic<bool> failed_{false};
    std::vector<std::thread> helpers_;
};

// One parse of the file at `path` as above; its wall time in seconds, or a
// negative time when the file did not parse. `threads` tells how many it ran on.
double ParseLikeLoad(const std::string& path, unsigned& threads)
{
    const auto start = std::chrono::steady_clock::now();
    qvp::TRegularFile file;
    TSurveyFile::Open(path, file);
    std::uint64_t read = 0;
    const TSurveyFileScanner::TSource source = [&](std::string& buffer) {
        return TSurveyFile::ReadPiece(path, file, buffer, read);
    };
    std::string rest;
    TParseLikeLoad elements;
    threads = elements.Threads();
    const bool scanned = TSurveyFileScanner::Scan(source, rest, elements);
    const bool parsed = elements.Finish();
    TJson document;
    std::string detail;
    if (!scanned || !parsed ||
        TBoundedJson::Parse(rest, TSurveyFile::MaxDepth, document, detail) != TBoundedJson::EParse::Done)
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ParseFileParallel(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    TFixture& f = Fixture(count);
    unsigned threads = 0;
    for (auto _ : state) {
        const double seconds = ParseLikeLoad(f.path, threads);
        if (seconds < 0) {
            state.SkipWithError("the file did not parse");
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["threads"] = threads;
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ParseFileParallel)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseManualTime();

}  // namespace

BENCH_MAIN_WITH_CHILD(LoadChild)
