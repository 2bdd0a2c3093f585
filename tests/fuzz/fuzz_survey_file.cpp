// Fuzz target: the survey-file reader, from the file's bytes to the open
// document. Whatever the bytes, the read in pieces with the stations apart
// takes or refuses them as the parse of the whole text does, in its words;
// a load either is refused with a message and leaves the document empty, or
// is taken; and what it took saves as a file the reader takes again. No
// document the parse takes nests its lists and objects deeper than the
// bound (copying and writing a value go down it on the stack). Each
// input gets a fresh document, settings and calibration folder, so a
// finding reproduces from its one file.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/DataModels/SurveyData.h"
#include "core/DataModels/SurveyFile.h"
#include "core/DataModels/SurveyFileContents.h"
#include "core/DataModels/SurveyFileReader.h"
#include "core/Logging/LogManager.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzDocument.h"
#include "tests/fuzz/FuzzFolder.h"

namespace {

std::string folder;

// How deep `value` nests, walked without a stack frame per level.
std::size_t NestingDepth(const TJson& value)
{
    std::size_t deepest = 0;
    std::vector<std::pair<const TJson*, std::size_t>> open{{&value, 1}};
    while (!open.empty()) {
        const auto [at, depth] = open.back();
        open.pop_back();
        if (!at->is_structured()) continue;
        deepest = std::max(deepest, depth);
        for (const TJson& inner : *at) open.emplace_back(&inner, depth + 1);
    }
    return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Nothing drains the log queues here; keep them from growing.
    TLogManager::Instance().SoftwareLog().SetLevel(LogError);
    folder = MakeFuzzFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto document = std::make_unique<TFuzzDocument>(folder);
    TSurveyData& doc = document->doc;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        TJson whole;
        std::string wholeError;
        const TSurveyFile::EParse expected = TSurveyFile::Parse(bytes, whole, wholeError);
        if (expected == TSurveyFile::EParse::Done && NestingDepth(whole) > TSurveyFile::MaxDepth)
            FuzzFail("the parse takes no document nested deeper than the bound");
        TSurveyFileContents contents;
        std::string error;
        // Pieces of a few bytes end anywhere: in names, strings and elements.
        if (TSurveyFileReader::Read(bytes, contents, error, nullptr, 1 + size % 7) != expected)
            FuzzFail("the read in pieces takes what the whole parse takes");
        if (error != wholeError)
            FuzzFail("the read in pieces refuses in the words of the whole parse");
    }
    if (!doc.LoadFromBytes(bytes)) {
        if (doc.LoadError().empty() || doc.HasData())
            std::abort();
        return 0;
    }
    TJson saved = TJson::object();
    doc.WriteJson(saved);
    TJson again;
    std::string error;
    if (TSurveyFile::Parse(TSurveyFile::Text(saved), again, error) != TSurveyFile::EParse::Done)
        std::abort();
    return 0;
}
