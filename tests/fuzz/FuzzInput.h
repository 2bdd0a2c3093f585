#pragma once
// Random bytes almost never carry a valid CRC, which would keep the fuzzer in
// front of the models' checksum test. An odd first byte therefore asks for the
// rest to be sealed with its CRC (high byte first) at its last two bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "common/PacketCrc.h"

struct TFuzzPacket {
    std::unique_ptr<std::uint8_t[]> bytes;  // exactly `size` bytes
    std::size_t size = 0;
};

inline TFuzzPacket FuzzPacket(const std::uint8_t* data, std::size_t size)
{
    TFuzzPacket p;
    const bool seal = size >= 3 && (data[0] & 1) != 0;
    if (seal) {
        ++data;
        --size;
    }
    p.size = size;
    p.bytes = std::make_unique<std::uint8_t[]>(size);
    std::copy(data, data + size, p.bytes.get());
    if (seal && size <= 0xFFFF) {
        const std::uint16_t crc = Crc16Ccitt(p.bytes.get(), static_cast<std::uint16_t>(size - 2));
        p.bytes[size - 2] = static_cast<std::uint8_t>(crc >> 8);
        p.bytes[size - 1] = static_cast<std::uint8_t>(crc);
    }
    return p;
}
