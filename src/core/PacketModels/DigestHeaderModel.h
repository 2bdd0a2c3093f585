#pragma once
// Digest header packet ('L', version 1 of 60 bytes or 2 of 66 bytes), kept in
// the version-2 layout.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/PacketModels/PacketModel.h"

class TDigestHeaderModel : public TPacketModel {
public:
    static constexpr std::size_t LengthV1 = 60;
    static constexpr std::size_t LengthV2 = 66;
    // The tool state's "not received" value: a tool that reports a memory size
    // of 0 gives no usage at all rather than a division by zero.
    static constexpr double UnknownMemoryUsage = 99999.0;

    TDigestHeaderModel(const std::uint8_t* bytes, std::size_t count);

    std::string GetSerialNumber() const;
    double GetVersionNumber() const;
    double GetRevisionNumber() const;
    // The modem utility's texts: version word / 1000 with 3 decimals ("2.105"),
    // and the hardware revision word with at least two digits ("07").
    std::string GetFirmwareVersionText() const;
    std::string GetHardwareVersionText() const;
    // Fixed decimals after rounding to 7 significant digits ("10007.540").
    static std::string FormatFixed(double value, int decimals);
    // Memory used / memory size; UnknownMemoryUsage when the size is 0.
    double GetMemoryUsage() const;
    std::uint32_t GetToolTime() const;
    // The computer's time (seconds since 1970) minus the tool time.
    std::int32_t GetToolTimeOffset() const;
    std::int32_t GetToolTimeOffset(std::int64_t nowSeconds) const;
    std::uint32_t GetCalibrationChecksum() const;
    std::uint32_t GetSystemFlags() const;
    const std::array<std::uint8_t, LengthV2>& GetRecord() const { return Record; }

private:
    std::array<std::uint8_t, LengthV2> Record{};
};
