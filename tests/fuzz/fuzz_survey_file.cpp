// Fuzz target: the survey-file reader, from the file's bytes to the open
// document. Whatever the bytes, a load either is refused with a message and
// leaves the document empty, or is taken; and what it took saves as a file
// the reader takes again.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "DataModels/QVCalibration.h"
#include "DataModels/SurveyData.h"
#include "DataModels/SurveyFile.h"
#include "Logging/LogManager.h"
#include "Settings/SettingsManager.h"

namespace {

struct TFuzzDocument {
    explicit TFuzzDocument(const std::string& folder) : settings(folder + "/Settings"), holder(folder + "/Data") {}
    TSettingsManager settings;
    TQVCalibration holder;
    TSurveyData doc{settings, holder};
};

std::unique_ptr<TFuzzDocument> document;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Nothing drains the log queues here; keep them from growing.
    TLogManager::Instance().SoftwareLog().SetLevel(LogError);
    char folder[] = "/tmp/qvfuzz-XXXXXX";
    if (!::mkdtemp(folder))
        std::abort();
    document = std::make_unique<TFuzzDocument>(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TSurveyData& doc = document->doc;
    doc.ClearAll();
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
