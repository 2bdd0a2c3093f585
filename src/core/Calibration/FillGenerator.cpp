/*
 * Turns a serial number into a repeatable byte stream: Seed hashes it into the state, then each
 * NextByte advances that state and returns its top byte.
 */
#include "core/Calibration/FillGenerator.h"

void TFillGenerator::Seed(const std::string& serial)
{
    // FNV-1a of the serial; xorshift needs a non-zero state.
    std::uint32_t h = 2166136261u;
    for (const char c : serial) {
        h ^= static_cast<std::uint8_t>(c);
        h *= 16777619u;
    }
    State_ = h != 0 ? h : 0x9E3779B9u;
}

std::uint8_t TFillGenerator::NextByte()
{
    std::uint32_t x = State_;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    State_ = x;
    return static_cast<std::uint8_t>(x >> 24);
}
