#pragma once
// A general 32-bit CRC with the usual parameter set. The register runs
// most-significant bit first, or least-significant bit first with the
// bit-reversed polynomial when the input is reflected. It can be carried on
// across pieces: finalise after each piece, unfinalise before the next.
#include <cstddef>
#include <cstdint>

struct TCrc32Parameters {
    std::uint32_t Polynomial = 0x04C11DB7;  // written most-significant bit first
    std::uint32_t InitialValue = 0xFFFFFFFF;
    std::uint32_t FinalXor = 0;
    bool ReflectInput = false;
    bool ReflectOutput = false;
};

// The lowest `bits` bits in reverse order.
std::uint32_t ReflectBits(std::uint32_t value, int bits);
// The register before the first byte.
std::uint32_t CrcStart(const TCrc32Parameters& parameters);
std::uint32_t CrcUpdate(std::uint32_t crc, const std::uint8_t* bytes, std::size_t count,
                        const TCrc32Parameters& parameters);
// Register to CRC value, and back.
std::uint32_t CrcFinalize(std::uint32_t crc, const TCrc32Parameters& parameters);
std::uint32_t CrcUnfinalize(std::uint32_t crc, const TCrc32Parameters& parameters);
// One CRC over the bytes.
std::uint32_t Crc32(const std::uint8_t* bytes, std::size_t count, const TCrc32Parameters& parameters);
