#pragma once
// Byte-level helpers of the packet layouts: little-endian fields and the two
// ways the tool's hex digits are read.
#include <cstddef>
#include <cstdint>
#include <string>

inline std::uint16_t ReadLe16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t ReadLe32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline void WriteLe16(std::uint8_t* p, std::uint16_t value)
{
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>(value >> 8);
}

// -1 for anything that is not a hexadecimal digit (either case).
int HexDigitValue(char c);

// Both characters must be hex digits.
bool TryHexPair(char high, char low, std::uint8_t& out);

// As far as the pair holds hex digits: "A?" gives 0x0A, a pair without a
// leading hex digit gives 0.
std::uint8_t LenientHexPair(char high, char low);

// Two digits per byte, in order.
std::string BytesToHexText(const std::uint8_t* bytes, std::size_t count, bool upperCase = true);
