#pragma once
// Bytes that pre-fill a record read from a ".cal" text file, from a 32-bit
// state derived from the tool's serial number. Only reproducibility matters:
// the same serial gives the same bytes, so re-reading one file gives the same
// record.
#include <cstdint>
#include <string>

class TFillGenerator {
public:
    TFillGenerator() { Seed(""); }
    explicit TFillGenerator(const std::string& serial) { Seed(serial); }

    void Seed(const std::string& serial);
    std::uint8_t NextByte();

private:
    std::uint32_t State_ = 0;
};
