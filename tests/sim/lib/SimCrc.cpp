/*
 * Computes both CRCs bit by bit, without tables. The 16-bit one is fixed and closes packets
 * through AppendCrc; the 32-bit one takes its parameters from the model, and the overloads for
 * vectors and strings just pass their bytes on.
 */
#include "tests/sim/lib/SimCrc.h"

namespace qvsim {

std::uint16_t Crc16CcittFalse(const std::uint8_t* data, std::size_t length)
{
    std::uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < length; ++i) {
        // Each byte enters at the top of the register, since bits leave there first.
        crc = static_cast<std::uint16_t>(crc ^ (data[i] << 8));
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 0x8000) ? static_cast<std::uint16_t>((crc << 1) ^ 0x1021)
                                 : static_cast<std::uint16_t>(crc << 1);
        }
    }
    return crc;
}

std::uint16_t Crc16CcittFalse(const std::vector<std::uint8_t>& data)
{
    return Crc16CcittFalse(data.data(), data.size());
}

std::uint32_t Crc32Model(const TSimCrc32Model& model, const std::uint8_t* data, std::size_t length)
{
    std::uint32_t reg = model.initial;
    for (std::size_t i = 0; i < length; ++i) {
        for (int k = 0; k < 8; ++k) {
            const int bitIndex = model.reflectInput ? k : 7 - k;
            const std::uint32_t messageBit = (data[i] >> bitIndex) & 1u;
            // Taking the message bit in at the top spares the zero bits a plain division would
            // append.
            const std::uint32_t feedback = (reg >> 31) ^ messageBit;
            reg <<= 1;
            if (feedback) reg ^= model.polynomial;
        }
    }
    if (model.reflectOutput) {
        std::uint32_t mirrored = 0;
        for (int k = 0; k < 32; ++k)
            if (reg & (1u << k)) mirrored |= 1u << (31 - k);
        reg = mirrored;
    }
    return reg ^ model.finalXor;
}

std::uint32_t Crc32Model(const TSimCrc32Model& model, const std::string& bytes)
{
    return Crc32Model(model, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

void AppendCrc(std::vector<std::uint8_t>& bytes, ECrcOrder order)
{
    // Taken before the pushes, so it covers just the earlier bytes; with the high byte first, the
    // CRC over the lengthened buffer comes to 0.
    const std::uint16_t crc = Crc16CcittFalse(bytes);
    const auto hi = static_cast<std::uint8_t>(crc >> 8);
    const auto lo = static_cast<std::uint8_t>(crc & 0xFF);
    if (order == ECrcOrder::HighFirst) {
        bytes.push_back(hi);
        bytes.push_back(lo);
    } else {
        bytes.push_back(lo);
        bytes.push_back(hi);
    }
}

}  // namespace qvsim
