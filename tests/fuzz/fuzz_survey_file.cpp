// Fuzz target: the survey-file reader, from the file's bytes to the open
// document. Whatever the bytes, the read in pieces with the stations apart
// takes or refuses them as the parse of the whole text does, in its words;
// a load either is refused with a message and leaves the document empty, or
// is taken; and what it took saves as a file the reader takes again. No
// document the parse takes nests its lists and objects deeper than the
// bound (copying and writing a value go down it on the stack). A raw
// station read straight from its text (an input that is one element, or the
// stations of a file the load takes) is the station, number and hash the
// JSON reading makes of the same element, and a log's station hashes as
// the element it writes. Each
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
#include "core/DataModels/SurveyFileElements.h"
#include "core/DataModels/SurveyFileReader.h"
#include "core/DataModels/SurveyFileShape.h"
#include "core/common/BoundedJson.h"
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

// The station as a file stores it, read from its JSON.
std::string StoredText(const TRawStation& station)
{
    TJson element = TJson::object();
    station.WriteJson(element);
    return element.dump();
}

// The element `text` parsed and checked as a station of a list; fails
// the run when it is not.
TJson CheckedElement(const std::string& text)
{
    TJson element;
    std::string detail;
    if (TBoundedJson::Parse(text, TSurveyFile::MaxDepth, element, detail) != TBoundedJson::EParse::Done)
        FuzzFail("an element read straight is JSON");
    try {
        TSurveyFileShape::CheckStation(element, nullptr, 0);
    } catch (const TSurveyFileShape::EError&) {
        FuzzFail("an element read straight passes the check of its members");
    }
    return element;
}

std::string StoredText(const TSurveyLogStation& station)
{
    TJson element = TJson::object();
    station.WriteJson(element);
    if (station.JsonHash() != std::hash<TJson>{}(element)) FuzzFail("a log's station hashes as what it writes");
    return element.dump();
}

void CheckLogStationReadStraight(const std::string& text)
{
    TSurveyLogStation::TStored stored;
    std::int32_t number = 0;
    if (!TSurveyFileElements::ReadLogStation(text, stored, number)) return;
    const TJson element = CheckedElement(text);
    if (number != JsonReadInt("Station Number", &element))
        FuzzFail("a log's element read straight has the number its JSON gives");
    if (StoredText(TSurveyLogStation(stored, "W", number, 7)) != StoredText(TSurveyLogStation(element, "W", number, 7)))
        FuzzFail("a log's element read straight is the station its JSON makes");
}

void CheckStationReadStraight(const std::string& text)
{
    CheckLogStationReadStraight(text);
    TRawStation::TStored stored;
    std::int32_t number = 0;
    std::size_t hash = 0;
    if (!TSurveyFileElements::ReadRawStation(text, stored, number, hash)) return;
    const TJson element = CheckedElement(text);
    if (hash != std::hash<TJson>{}(element)) FuzzFail("an element read straight hashes as its JSON");
    if (number != JsonReadInt("Station Number", &element))
        FuzzFail("an element read straight has the number its JSON gives");
    if (StoredText(TRawStation(stored, number)) != StoredText(TRawStation(element, number)))
        FuzzFail("an element read straight is the station its JSON makes");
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
        const TJson* list = JsonFindMember("Raw Stations", &whole);
        if (expected == TSurveyFile::EParse::Done && contents.rawStations && list && list->is_array()) {
            if (contents.rawStationHashes.size() != list->size())
                FuzzFail("the read in pieces hashes every raw station");
            std::size_t n = 0;
            for (const auto& block : *contents.rawStations)
                for (const auto& entry : block) {
                    if (n >= list->size()) FuzzFail("the read in pieces makes a raw station of each element");
                    const TJson& element = (*list)[n];
                    if (contents.rawStationHashes[n++] != std::hash<TJson>{}(element))
                        FuzzFail("the read in pieces hashes each raw station as its JSON");
                    if (StoredText(entry.second) !=
                        StoredText(TRawStation(element, JsonReadInt("Station Number", &element))))
                        FuzzFail("the read in pieces makes each raw station as its JSON does");
                }
        }
    }
    CheckStationReadStraight(bytes);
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
