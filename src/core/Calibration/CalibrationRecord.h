#pragma once
// The 3280-byte calibration of one tool: the same bytes in memory, in ".calb"
// files and in the tool's hexadecimal answer. Byte-packed and little-endian;
// several doubles sit at odd offsets, so fields are read and written through
// the typed accessors below, never by casting into the buffer.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

struct CalibrationRecord {
    static constexpr std::size_t Size = 3280;

    // Field offsets of the file layout.
    static constexpr std::size_t KindOffset = 0;
    static constexpr std::size_t SerialOffset = 1;
    static constexpr std::size_t SerialFieldSize = 9;  // 8 bytes of text and a NUL
    static constexpr std::size_t SerialMaxLength = 8;
    static constexpr std::size_t VersionOffset = 10;
    static constexpr std::size_t SectionStateOffset = 14;
    static constexpr std::size_t TimestampOffset = 492;
    static constexpr std::size_t AccelMatrixOffset = 496;
    static constexpr std::size_t AccelOffsetsOffset = 568;
    static constexpr std::size_t AccelPolynomialOffset = 912;  // c3, c2, c1, c0 at 912 + 32i
    static constexpr std::size_t MagScaleOffset = 1008;        // 7 groups of 3 doubles
    static constexpr std::size_t MagScaleTempOffset = 1032;
    static constexpr std::size_t MagOffsetsOffset = 1056;
    static constexpr std::size_t MagOffsetTempOffset = 1080;
    static constexpr std::size_t MagMatrixOffset = 1104;
    static constexpr std::size_t MagReferenceTempOffset = 1176;
    static constexpr std::size_t MagNanoTeslaPerVoltOffset = 1412;
    static constexpr std::size_t TempScaleOffset = 1420;
    static constexpr std::size_t TempOffsetOffset = 1596;
    static constexpr std::size_t MagAxisMapOffset = 1604;  // 3 x int16
    static constexpr std::size_t MagAxisSignOffset = 1610;  // 3 x double
    static constexpr std::size_t FlagsOffset = 1826;
    static constexpr std::size_t AccelSquareOffset = 1828;
    static constexpr std::size_t AccelCubeOffset = 2044;
    static constexpr std::size_t BasicPartReadOffset = 2116;
    static constexpr std::size_t GyroScaleOffset = 2640;
    static constexpr std::size_t GyroTempBlockCountOffset = 2696;
    static constexpr std::size_t GyroTempBlock1Offset = 2700;
    static constexpr std::size_t GyroTempBlock2Offset = 2748;
    static constexpr std::size_t GyroOffsetsOffset = 2920;
    static constexpr std::size_t GyroCosinesOffset = 3032;
    static constexpr std::size_t Gyro3OffsetsOffset = 3184;
    static constexpr std::size_t Gyro3CosinesOffset = 3208;

    // Kinds (byte 0).
    static constexpr std::uint8_t KindOldBinary = '!';
    static constexpr std::uint8_t KindBinary = '^';
    static constexpr std::uint8_t KindText = 'A';

    // Flags word bits.
    static constexpr std::uint16_t FlagLinearOnly = 0x01;
    static constexpr std::uint16_t FlagInverted = 0x02;
    static constexpr std::uint16_t FlagSixGyros = 0x04;
    static constexpr std::uint16_t FlagSevenGyros = 0x08;
    static constexpr std::uint16_t FlagNoInversion = 0x10;
    static constexpr std::uint16_t FlagFourGyros = 0x20;

    static constexpr std::uint32_t NoTimestamp = 0xFFFFFFFFu;

    std::array<std::uint8_t, Size> Bytes{};

    void Fill(std::uint8_t value) { Bytes.fill(value); }

    std::uint8_t GetByte(std::size_t offset) const { return Bytes.at(offset); }
    void SetByte(std::size_t offset, std::uint8_t value) { Bytes.at(offset) = value; }
    std::uint16_t GetUInt16(std::size_t offset) const;
    void SetUInt16(std::size_t offset, std::uint16_t value);
    std::int16_t GetInt16(std::size_t offset) const { return static_cast<std::int16_t>(GetUInt16(offset)); }
    void SetInt16(std::size_t offset, std::int16_t value) { SetUInt16(offset, static_cast<std::uint16_t>(value)); }
    std::uint32_t GetUInt32(std::size_t offset) const;
    void SetUInt32(std::size_t offset, std::uint32_t value);
    float GetFloat(std::size_t offset) const;
    void SetFloat(std::size_t offset, float value);
    double GetDouble(std::size_t offset) const;
    void SetDouble(std::size_t offset, double value);

    std::uint8_t Kind() const { return GetByte(KindOffset); }
    // The text of the serial-number field up to its NUL, never past the field.
    std::string SerialNumber() const;
    // Stores at most 8 bytes of `serial` and a NUL.
    void SetSerialNumber(const std::string& serial);
    float Version() const { return GetFloat(VersionOffset); }
    std::uint8_t SectionState() const { return GetByte(SectionStateOffset); }
    std::uint32_t Timestamp() const { return GetUInt32(TimestampOffset); }
    std::uint16_t Flags() const { return GetUInt16(FlagsOffset); }

    // Number of gyro sensors named by the flags: 6, 7, 4 or 3.
    int GyroSensorCount() const;
    // Where sensor k of the layout keeps its scale factor, offset and cosines.
    std::size_t GyroScaleAt(int k) const { return GyroScaleOffset + 8 * static_cast<std::size_t>(k); }
    std::size_t GyroOffsetAt(int k) const;
    std::size_t GyroCosinesAt(int k) const;

    double AccelMatrix(int i, int j) const { return GetDouble(AccelMatrixOffset + 24 * i + 8 * j); }
    double AccelSquare(int i, int j) const { return GetDouble(AccelSquareOffset + 24 * i + 8 * j); }
    double AccelCube(int i, int j) const { return GetDouble(AccelCubeOffset + 24 * i + 8 * j); }
    double AccelOffset(int i) const { return GetDouble(AccelOffsetsOffset + 8 * i); }
    // Coefficient c3 (n = 0) .. c0 (n = 3) of axis i.
    double AccelPolynomial(int i, int n) const { return GetDouble(AccelPolynomialOffset + 32 * i + 8 * n); }

    bool operator==(const CalibrationRecord&) const = default;
};

static_assert(sizeof(CalibrationRecord) == CalibrationRecord::Size);
