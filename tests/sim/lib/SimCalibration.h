#pragma once
// The tool's calibration as it goes over the wire: the answer to the
// calibration command ('N') and the checksum the digest carries for it.
// Written from the description of the answer, apart from the program's
// parser, so that a mistake shared by both cannot pass.
#include <cstdint>
#include <string>
#include <vector>

namespace qvsim {

inline constexpr std::size_t SimCalibrationSize = 3280;

// Adler-32 running sums over the record bytes (RFC 1950): A starts at 1,
// B at 0, both modulo 65521.
struct TSimAdler {
    std::uint32_t a = 1;
    std::uint32_t b = 0;
};
TSimAdler SimAdler(const std::vector<std::uint8_t>& bytes);

// The digest's calibration checksum: the trailer's eight digits read as one
// number, sum A in the high half and sum B in the low half.
std::uint32_t SimCalibrationChecksum(const std::vector<std::uint8_t>& record);

// Heading line, the record as upper-case hex pairs in CR LF ended lines of
// 40 bytes, then ':' with sums A and B as four hex digits each and CR LF.
// The ready prompt's '>' is not part of it.
std::string SimCalibrationAnswer(const std::vector<std::uint8_t>& record, const std::string& heading = "CALIBRATION");

}  // namespace qvsim
