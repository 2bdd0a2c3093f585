#pragma once
// CRC-16/CCITT-FALSE as the tool computes it over its packets.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qvsim {

// Polynomial 0x1021, initial value 0xFFFF, no reflection, no final XOR.
std::uint16_t Crc16CcittFalse(const std::uint8_t* data, std::size_t length);
std::uint16_t Crc16CcittFalse(const std::vector<std::uint8_t>& data);

// A 32-bit CRC by its parameter set, one message bit at a time into a
// register that always runs most-significant bit first; reflection only
// changes the order the bits are taken in and given out. The firmware images
// of the wireline modems end in one of these.
struct TSimCrc32Model {
    std::uint32_t polynomial = 0x04C11DB7;
    std::uint32_t initial = 0xFFFFFFFF;
    bool reflectInput = false;
    bool reflectOutput = false;
    std::uint32_t finalXor = 0;
};
std::uint32_t Crc32Model(const TSimCrc32Model& model, const std::uint8_t* data, std::size_t length);
std::uint32_t Crc32Model(const TSimCrc32Model& model, const std::string& bytes);

// Which byte of the CRC the tool puts on the wire first.
enum class ECrcOrder { HighFirst, LowFirst };

// Appends the CRC of everything in the buffer so far.
void AppendCrc(std::vector<std::uint8_t>& bytes, ECrcOrder order = ECrcOrder::HighFirst);

}  // namespace qvsim
