/*
 * Reads and writes typed fields inside the byte array, least significant byte first, whatever the
 * host's own byte order or alignment. Floats and doubles travel as the integer of the same width
 * and are converted by bit_cast, so their bit patterns survive unchanged. The gyro helpers turn
 * the flags word into a sensor count and from that into field offsets.
 */
#include "core/Calibration/CalibrationRecord.h"

#include <bit>

namespace {

std::uint64_t ReadLittleEndian(const std::array<std::uint8_t, CalibrationRecord::Size>& bytes, std::size_t offset,
                               std::size_t width)
{
    std::uint64_t value = 0;
    // The bytes 34 12 (hex) at width 2 give 0x34 | 0x12 << 8 = 0x1234. Each byte is widened to 64
    // bits before the shift, since an int could not be shifted by up to 56. An offset past the
    // record throws std::out_of_range.
    for (std::size_t i = 0; i < width; ++i)
        value |= static_cast<std::uint64_t>(bytes.at(offset + i)) << (8 * i);
    return value;
}

void WriteLittleEndian(std::array<std::uint8_t, CalibrationRecord::Size>& bytes, std::size_t offset,
                       std::size_t width, std::uint64_t value)
{
    for (std::size_t i = 0; i < width; ++i)
        bytes.at(offset + i) = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

std::uint16_t CalibrationRecord::GetUInt16(std::size_t offset) const
{
    return static_cast<std::uint16_t>(ReadLittleEndian(Bytes, offset, 2));
}

void CalibrationRecord::SetUInt16(std::size_t offset, std::uint16_t value)
{
    WriteLittleEndian(Bytes, offset, 2, value);
}

std::uint32_t CalibrationRecord::GetUInt32(std::size_t offset) const
{
    return static_cast<std::uint32_t>(ReadLittleEndian(Bytes, offset, 4));
}

void CalibrationRecord::SetUInt32(std::size_t offset, std::uint32_t value)
{
    WriteLittleEndian(Bytes, offset, 4, value);
}

float CalibrationRecord::GetFloat(std::size_t offset) const
{
    return std::bit_cast<float>(GetUInt32(offset));
}

void CalibrationRecord::SetFloat(std::size_t offset, float value)
{
    SetUInt32(offset, std::bit_cast<std::uint32_t>(value));
}

double CalibrationRecord::GetDouble(std::size_t offset) const
{
    return std::bit_cast<double>(ReadLittleEndian(Bytes, offset, 8));
}

void CalibrationRecord::SetDouble(std::size_t offset, double value)
{
    WriteLittleEndian(Bytes, offset, 8, std::bit_cast<std::uint64_t>(value));
}

std::string CalibrationRecord::SerialNumber() const
{
    std::string serial;
    for (std::size_t i = 0; i < SerialFieldSize; ++i) {
        const std::uint8_t c = Bytes[SerialOffset + i];
        if (c == 0)
            break;
        serial.push_back(static_cast<char>(c));
    }
    return serial;
}

void CalibrationRecord::SetSerialNumber(const std::string& serial)
{
    // With n at most 8, the NUL lands at offset 9 at the latest, just before the version at 10.
    // Bytes after the NUL keep their old values, which operator== still compares.
    const std::size_t n = serial.size() < SerialMaxLength ? serial.size() : SerialMaxLength;
    for (std::size_t i = 0; i < n; ++i)
        Bytes[SerialOffset + i] = static_cast<std::uint8_t>(serial[i]);
    Bytes[SerialOffset + n] = 0;
}

int CalibrationRecord::GyroSensorCount() const
{
    // The first match wins: with both 0x04 and 0x08 set, the count is 6.
    const std::uint16_t flags = Flags();
    if (flags & FlagSixGyros)
        return 6;
    if (flags & FlagSevenGyros)
        return 7;
    if (flags & FlagFourGyros)
        return 4;
    return 3;
}

std::size_t CalibrationRecord::GyroOffsetAt(int k) const
{
    const std::size_t base = GyroSensorCount() == 3 ? Gyro3OffsetsOffset : GyroOffsetsOffset;
    return base + 8 * static_cast<std::size_t>(k);
}

std::size_t CalibrationRecord::GyroCosinesAt(int k) const
{
    // Three doubles per sensor make 24 bytes: k = 2 of three gyros starts at 3208 + 48 = 3256 and
    // ends with the record at 3280. The layouts overlap, so the flags must be in place before
    // these offsets are used.
    const std::size_t base = GyroSensorCount() == 3 ? Gyro3CosinesOffset : GyroCosinesOffset;
    return base + 24 * static_cast<std::size_t>(k);
}
