#include "common/PacketCrc.h"

#include <utility>

std::uint16_t Crc16Ccitt(const std::uint8_t* data, std::uint16_t length)
{
    std::uint16_t crc = 0xFFFF;
    for (std::uint16_t i = 0; i < length; ++i) {
        crc ^= static_cast<std::uint16_t>(data[i] << 8);
        for (int bit = 0; bit < 8; ++bit) {
            if (crc & 0x8000)
                crc = static_cast<std::uint16_t>((crc << 1) ^ 0x1021);
            else
                crc = static_cast<std::uint16_t>(crc << 1);
        }
    }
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
