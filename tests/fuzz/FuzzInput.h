#pragma once
// Random bytes almost never carry a valid CRC, which would keep the fuzzer in
// front of the models' checksum test. An odd first byte therefore asks for the
// rest to be sealed with its CRC (high byte first) at its last two bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "core/common/PacketCrc.h"

inline constexpr std::size_t MaxFuzzPacket = std::size_t{1} << 24;

struct TFuzzPacket {
    std::unique_ptr<std::uint8_t[]> bytes;  // exactly `size` bytes
    std::size_t size = 0;
};

inline TFuzzPacket FuzzPacket(const std::uint8_t* data, std::size_t size)
{
    TFuzzPacket p;
    const bool seal = size >= 3 && (data[0] & 1) != 0;
    const std::size_t skip = seal ? 1 : 0;
    p.size = size - skip;
    p.bytes = std::make_unique<std::uint8_t[]>(p.size);
    // Inputs are far below the limit; it tells the compiler the copy is bounded.
    if (p.size > 0 && p.size <= MaxFuzzPacket)
        std::memcpy(p.bytes.get(), data + skip, p.size);
    if (seal && p.size <= 0xFFFF) {
        const std::uint16_t crc = Crc16Ccitt(p.bytes.get(), static_cast<std::uint16_t>(p.size - 2));
        p.bytes[p.size - 2] = static_cast<std::uint8_t>(crc >> 8);
        p.bytes[p.size - 1] = static_cast<std::uint8_t>(crc);
    }
    return p;
}
