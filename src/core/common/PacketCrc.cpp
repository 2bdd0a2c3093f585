#include "core/common/PacketCrc.h"

#include <array>
#include <utility>

namespace {

// The remainder of each byte value shifted through the polynomial, so the
// check takes one step a byte instead of eight: every stored station's packet
// is checked when a survey file is loaded.
constexpr std::array<std::uint16_t, 256> CrcTable = [] {
    std::array<std::uint16_t, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        auto crc = static_cast<std::uint16_t>(byte << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
        table[byte] = crc;
    }
    return table;
}();

}  // namespace

std::uint16_t Crc16Ccitt(const std::uint8_t* data, std::uint16_t length)
{
    std::uint16_t crc = 0xFFFF;
    for (std::uint16_t i = 0; i < length; ++i)
        crc = static_cast<std::uint16_t>((crc << 8) ^ CrcTable[((crc >> 8) ^ data[i]) & 0xFF]);
    return crc;
}

bool CheckPacketCrc(std::uint8_t* packet, std::uint16_t length)
{
    if (length < 2)
        return false;
    if (Crc16Ccitt(packet, length) == 0)
        return true;
    std::swap(packet[length - 2], packet[length - 1]);
    return Crc16Ccitt(packet, length) == 0;
}
