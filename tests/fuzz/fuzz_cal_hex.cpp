// Fuzz target: the tool's hexadecimal calibration answer, in its line form
// (with or without the Adler-32 trailer) and its plain form. Whatever the
// text, nothing is taken for a serial number that is not a plain name, and a
// loaded record renders back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/Calibration/CalibrationFiles.h"
#include "core/Calibration/CalibrationHex.h"
#include "core/Logging/LogManager.h"
#include "core/Processing/CalItem.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    TLogManager::Instance().SoftwareLog().SetLevel(LogError);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    CalibrationRecord record;
    const int r = ParseCalibrationHex(text, record);
    if (r != 0 && r != 1)
        std::abort();

    // The record's own serial field decides which serial the answer can match;
    // try it as the expected one so the checks after the parse are reached.
    CalibrationRecord probe;
    std::string serial = "QV123";
    if (ParseCalibrationHex(text, probe) == 0 && !probe.SerialNumber().empty())
        serial = probe.SerialNumber();

    TCalItem item;
    if (item.LoadFromToolResponse(text, serial)) {
        if (!IsPlainSerialNumber(item.GetSerialNumber()) || !item.IsValid())
            std::abort();
        const std::string hex = item.GetHexText();
        TCalItem back;
        if (hex.size() != 6560 || !back.LoadFromToolResponse(hex, serial) || !(back.GetRecord() == item.GetRecord()))
            std::abort();
    } else if (item.IsValid() || item.GetStatus().empty()) {
        std::abort();
    }
    return 0;
}
