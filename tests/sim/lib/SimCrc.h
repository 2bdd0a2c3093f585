#pragma once
// CRC-16/CCITT-FALSE as the tool computes it over its packets.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qvsim {

// Polynomial 0x1021, initial value 0xFFFF, no reflection, no final XOR.
std::uint16_t Crc16CcittFalse(const std::uint8_t* data, std::size_t length);
std::uint16_t Crc16CcittFalse(const std::vector<std::uint8_t>& data);

// Which byte of the CRC the tool puts on the wire first.
enum class ECrcOrder { HighFirst, LowFirst };

// Appends the CRC of everything in the buffer so far.
void AppendCrc(std::vector<std::uint8_t>& bytes, ECrcOrder order = ECrcOrder::HighFirst);

}  // namespace qvsim
