// The close question on a long survey: what `TSurveyData::UnsavedParts`
// takes on the window's thread when the program closes (and before a
// reprocess) after one change to a document just saved. The document is
// bench/SyntheticSurveyFile.h's (10,000 and 100,000 measured raw stations,
// the survey's own log holding them, two neighbouring wells, a time/depth
// log); the change is one raw station deleted, which the question must
// name. A frame is 16.7 ms. Run by hand:
//   taskset -c 2-7 build/default/bench/bench_close_question
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/SyntheticSurveyFile.h"

namespace {

struct TCloseQuestionFixture {
    TCloseQuestionFixture() = default;
    TCloseQuestionFixture(TCloseQuestionFixture&&) = default;
    ~TCloseQuestionFixture()
    {
        document.reset();
        std::error_code error;
        if (!folder.empty())
            std::filesystem::remove_all(folder, error);
    }
    std::filesystem::path folder;
    std::unique_ptr<benchsurvey::TDocument> document;
};

// The saved documents with one station deleted, made once per count.
std::map<int, TCloseQuestionFixture>& CloseQuestionFixtures()
{
    static auto* fixtures = new std::map<int, TCloseQuestionFixture>;
    return *fixtures;
}

benchsurvey::TDocument& ChangedAfterSave(int count)
{
    auto found = CloseQuestionFixtures().find(count);
    if (found != CloseQuestionFixtures().end())
        return *found->second.document;
    TCloseQuestionFixture f;
    std::string pattern = (std::filesystem::temp_directory_path() / "qvbench-close-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        std::abort();
    f.folder = pattern;
    f.document = std::make_unique<benchsurvey::TDocument>(f.folder / "source");
    benchsurvey::FillDocument(*f.document, count);
    f.document->doc.SaveToFile((f.folder / "Bench.qvd").string());
    if (!f.document->doc.UnsavedParts().empty() || !f.document->doc.GetRawStations()->RemoveStation(count / 2))
        std::abort();
    // Freed at exit before the program's statics the documents use.
    if (CloseQuestionFixtures().empty())
        std::atexit([] { CloseQuestionFixtures().clear(); });
    return *CloseQuestionFixtures().emplace(count, std::move(f)).first->second.document;
}

void BM_CloseQuestionAfterOneChange(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    TSurveyData& doc = ChangedAfterSave(count).doc;
    const std::vector<std::string> expected{"raw stations"};
    for (auto _ : state) {
        const std::vector<std::string> parts = doc.UnsavedParts();
        if (parts != expected) {
            state.SkipWithError("the deleted station was not seen");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CloseQuestionAfterOneChange)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();

}  // namespace
