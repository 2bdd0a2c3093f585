/*
 * Turns a calibration record into the tool's text answer and works out its checksum. Both draw on
 * SimAdler, so for one record the trailer digits equal the digest value.
 */
#include "tests/sim/lib/SimCalibration.h"

#include <cstdio>

namespace qvsim {

TSimAdler SimAdler(const std::vector<std::uint8_t>& bytes)
{
    constexpr std::uint32_t Modulus = 65521;
    TSimAdler sums;
    for (const std::uint8_t byte : bytes) {
        sums.a = (sums.a + byte) % Modulus;
        // Adds the a just updated: the single byte 0x01 gives a = 2 and b = 2.
        sums.b = (sums.b + sums.a) % Modulus;
    }
    return sums;
}

std::uint32_t SimCalibrationChecksum(const std::vector<std::uint8_t>& record)
{
    const TSimAdler sums = SimAdler(record);
    return (sums.a << 16) | sums.b;
}

std::string SimCalibrationAnswer(const std::vector<std::uint8_t>& record, const std::string& heading)
{
    constexpr std::size_t BytesPerLine = 40;
    std::string text = heading + "\r\n";
    char pair[3];
    for (std::size_t i = 0; i < record.size(); ++i) {
        std::snprintf(pair, sizeof pair, "%02X", static_cast<unsigned>(record[i]));
        text += pair;
        // 3280 bytes fill 82 lines exactly, yet the last one gets one CR LF.
        if (i % BytesPerLine == BytesPerLine - 1 || i + 1 == record.size()) text += "\r\n";
    }
    const TSimAdler sums = SimAdler(record);
    char trailer[16];
    std::snprintf(trailer, sizeof trailer, ":%04X%04X\r\n", static_cast<unsigned>(sums.a), static_cast<unsigned>(sums.b));
    return text + trailer;
}

}  // namespace qvsim
