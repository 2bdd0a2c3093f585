/*
 * Decodes the tool's hexadecimal calibration answer into a record and verifies it in the same
 * pass. The first line is skipped, then each decoded byte goes both into the record and into the
 * running Adler-32 sums, which are compared with the trailer once the record is full. A
 * std::exception on the way is reported in the library's error box and becomes the result 1.
 */
#include "core/Calibration/CalibrationHex.h"

#include <cstdint>
#include <stdexcept>

#include "core/Calibration/LibraryDialogs.h"
#include "core/Logging/LogManager.h"
#include "core/common/Adler32.h"
#include "core/common/PacketBytes.h"

namespace {

using Rec = CalibrationRecord;

bool IsHexSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

// The destination is written while decoding runs, so a result of 1 can leave it partly
// overwritten.
int ParseCalibrationHex(std::string_view text, CalibrationRecord& destination)
{
    try {
        TAdler32 sums;
        sums.Reset();
        const std::size_t lf = text.find('\n');
        // Without any LF, p starts at the end of the text and the first length check returns 1.
        std::size_t p = lf == std::string_view::npos ? text.size() : lf + 1;
        std::size_t filled = 0;
        while (filled < Rec::Size) {
            if (p + 2 > text.size())
                return 1;
            const char hi = text[p];
            const char lo = text[p + 1];
            p += 2;
            // CR and LF are taken together as one pair, which keeps the digit pairs aligned as
            // long as each line holds an even number of digits.
            if (hi == '\r')
                continue;
            std::uint8_t byte;
            if (!TryHexPair(hi, lo, byte))
                return 1;
            destination.Bytes[filled++] = byte;
            sums.Add(byte);
        }

        const std::size_t colon = text.find(':', p);
        std::uint32_t trailer[2];
        int found = 0;
        if (colon != std::string_view::npos) {
            std::size_t q = colon + 1;
            for (; found < 2; ++found) {
                while (q < text.size() && IsHexSpace(text[q]))
                    ++q;
                std::uint32_t v = 0;
                int digits = 0;
                int digit;
                // Stopping at four digits lets "12345678" split into 0x1234 and 0x5678 even
                // without a space between them.
                while (digits < 4 && q < text.size() && (digit = HexDigitValue(text[q])) >= 0) {
                    v = v * 16 + static_cast<std::uint32_t>(digit);
                    ++q;
                    ++digits;
                }
                if (digits == 0)
                    break;
                trailer[found] = v;
            }
        }
        if (found < 2) {
            TLogManager::Instance().SoftwareLog().Warn("Calibration Response Has No Checksum", __FILE__, __LINE__);
            return 0;
        }
        return trailer[0] == sums.SumA() && trailer[1] == sums.SumB() ? 0 : 1;
    } catch (const std::exception& e) {
        ReportLibraryError(KR7CalibSource, __LINE__, e.what());
        return 1;
    }
}
