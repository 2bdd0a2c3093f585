// Fuzz target: the calibration file reader (".cal" text, ".calb" and the
// older binary form). Whatever the bytes, the reader answers 0 or 1, and a
// record it accepts survives a round trip through the ".calb" form.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "core/Calibration/CalibrationCompare.h"
#include "core/Calibration/CalibrationFiles.h"
#include "core/Calibration/FillGenerator.h"
#include "core/Logging/LogManager.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Nothing drains the log queues here; keep them from growing.
    TLogManager::Instance().SoftwareLog().SetLevel(LogError);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (const bool generator : {false, true}) {
        std::istringstream in(bytes);
        TFillGenerator fill("QV123");
        CalibrationRecord record;
        std::string reason;
        const int r = ReadCalibrationFile(in, record, generator ? &fill : nullptr, &reason);
        if (r != 0 && r != 1)
            std::abort();
        if (r == 1 && reason.empty())
            std::abort();
        if (r != 0)
            continue;
        const bool binary = size > 0 && (data[0] == '!' || data[0] == '^');
        if (!binary && record.Kind() != CalibrationRecord::KindText)
            std::abort();

        std::ostringstream out;
        CalibrationRecord written = record;
        if (WriteCalibrationFile(out, "QV123", written))
            std::abort();
        std::istringstream back(out.str());
        CalibrationRecord reread;
        if (ReadCalibrationFile(back, reread, nullptr) != 0 || !(reread == written))
            std::abort();
        (void)iCompareCalibration(record, reread);
    }
    return 0;
}
