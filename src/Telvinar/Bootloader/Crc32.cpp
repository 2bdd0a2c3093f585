/*
 * Computes a CRC bit by bit, in the shift direction the parameters choose. CrcStart gives the
 * register, CrcUpdate feeds it bytes in one or more pieces and CrcFinalize turns it into the
 * value; each step needs the same parameters.
 */
#include "Telvinar/Bootloader/Crc32.h"

// With 3 bits, 6 (110) becomes 3 (011); higher bits are dropped.
std::uint32_t ReflectBits(std::uint32_t value, int bits)
{
    std::uint32_t reflected = 0;
    for (int i = 0; i < bits; ++i) {
        reflected = (reflected << 1) | (value & 1u);
        value >>= 1;
    }
    return reflected;
}

std::uint32_t CrcStart(const TCrc32Parameters& parameters)
{
    // A reflected register holds its bits in reverse order from the start.
    return parameters.ReflectInput ? ReflectBits(parameters.InitialValue, 32) : parameters.InitialValue;
}

std::uint32_t CrcUpdate(std::uint32_t crc, const std::uint8_t* bytes, std::size_t count,
                        const TCrc32Parameters& parameters)
{
    if (parameters.ReflectInput) {
        // The lowest bit leaves first here, so the polynomial is reversed too: 04C11DB7 becomes
        // EDB88320.
        const std::uint32_t polynomial = ReflectBits(parameters.Polynomial, 32);
        for (std::size_t i = 0; i < count; ++i) {
            crc ^= bytes[i];
            for (int bit = 0; bit < 8; ++bit) crc = (crc & 1u) ? (crc >> 1) ^ polynomial : crc >> 1;
        }
        return crc;
    }
    for (std::size_t i = 0; i < count; ++i) {
        crc ^= static_cast<std::uint32_t>(bytes[i]) << 24;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) ? (crc << 1) ^ parameters.Polynomial : crc << 1;
    }
    return crc;
}

std::uint32_t CrcFinalize(std::uint32_t crc, const TCrc32Parameters& parameters)
{
    // A reflected register is already in reversed order, so it is turned only when the two flags
    // differ.
    if (parameters.ReflectInput != parameters.ReflectOutput) crc = ReflectBits(crc, 32);
    return crc ^ parameters.FinalXor;
}

std::uint32_t CrcUnfinalize(std::uint32_t crc, const TCrc32Parameters& parameters)
{
    // The steps of CrcFinalize undone in opposite order.
    crc ^= parameters.FinalXor;
    if (parameters.ReflectInput != parameters.ReflectOutput) crc = ReflectBits(crc, 32);
    return crc;
}

std::uint32_t Crc32(const std::uint8_t* bytes, std::size_t count, const TCrc32Parameters& parameters)
{
    return CrcFinalize(CrcUpdate(CrcStart(parameters), bytes, count, parameters), parameters);
}
