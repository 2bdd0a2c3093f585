// Fuzz target: the import of a raw survey file (".zdrw") after its parse:
// the file's settings and calibration are taken and its raw stations
// computed again with them. Each input gets a fresh document, settings and
// calibration folder. Whatever the file, the import ends, adds at most one
// raw station per element of its "Raw Stations", and a document it filled
// saves as a file the reader takes again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/DataModels/RawStations.h"
#include "core/DataModels/SurveyData.h"
#include "core/DataModels/SurveyFile.h"
#include "core/Logging/LogManager.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzDocument.h"
#include "tests/fuzz/FuzzFolder.h"

namespace {

std::string folder;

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
    const std::string path = folder + "/import.zdrw";
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    WriteFuzzFile(path, bytes);

    const auto document = std::make_unique<TFuzzDocument>(folder);
    TSurveyData& doc = document->doc;
    const bool imported = doc.ImportFromFile(path);

    TJson parsed;
    std::string error;
    std::size_t elements = 0;
    if (TSurveyFile::Parse(bytes, parsed, error) == TSurveyFile::EParse::Done)
        if (const TJson* raw = JsonFindMember("Raw Stations", &parsed); raw && raw->is_array())
            elements = raw->size();
    if (static_cast<std::size_t>(doc.GetRawStations()->GetCount()) > elements)
        FuzzFail("at most one raw station per element");
    if (!imported)
        return 0;

    TJson saved = TJson::object();
    doc.WriteJson(saved);
    TJson again;
    if (TSurveyFile::Parse(TSurveyFile::Text(saved), again, error) != TSurveyFile::EParse::Done)
        FuzzFail("the imported document saves as a file the reader takes");
    return 0;
}
