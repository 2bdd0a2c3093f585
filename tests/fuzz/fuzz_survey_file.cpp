// Fuzz target: the survey-file reader, from the file's bytes to the open
// document. Whatever the bytes, a load either is refused with a message and
// leaves the document empty, or is taken; and what it took saves as a file
// the reader takes again. Each input gets a fresh document, settings and
// calibration folder, so a finding reproduces from its one file.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/DataModels/SurveyData.h"
#include "core/DataModels/SurveyFile.h"
#include "core/Logging/LogManager.h"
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
    const auto document = std::make_unique<TFuzzDocument>(folder);
    TSurveyData& doc = document->doc;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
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
