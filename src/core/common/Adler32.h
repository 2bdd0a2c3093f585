#pragma once
// Adler-32 running sums (RFC 1950) over the bytes of a tool's calibration
// answer. Each parse keeps its own sums, so two parses never share state.
#include <cstdint>

class TAdler32 {
public:
    static constexpr std::uint32_t Modulus = 65521;

    void Reset()
    {
        A_ = 1;
        B_ = 0;
    }
    void Add(std::uint8_t byte)
    {
        A_ = (A_ + byte) % Modulus;
        B_ = (B_ + A_) % Modulus;
    }
    std::uint32_t SumA() const { return A_; }
    std::uint32_t SumB() const { return B_; }
    std::uint32_t Value() const { return (B_ << 16) | A_; }

private:
    std::uint32_t A_ = 1;
    std::uint32_t B_ = 0;
};
