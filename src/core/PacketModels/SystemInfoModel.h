#pragma once
// System information packet ('i', version 1 of 62 bytes or 2 of 64 bytes),
// kept in the version-2 layout; the readings are raw 12-bit converter words.
#include <array>
#include <cstddef>
#include <cstdint>

#include "core/PacketModels/PacketModel.h"

class TSystemInfoModel : public TPacketModel {
public:
    static constexpr std::size_t LengthV1 = 62;
    static constexpr std::size_t LengthV2 = 64;
    // The tool state's "not received" value, given for a temperature reading
    // outside the sensor's transfer function (it would be the root of a
    // negative number).
    static constexpr double InvalidReading = 99999.0;

    TSystemInfoModel(const std::uint8_t* bytes, std::size_t count);

    double GetSystemVoltage() const;    // volts
    double GetBatteryVoltage() const;   // volts
    double GetExternalVoltage() const;  // volts
    double GetToolCurrent() const;      // milliamperes
    double GetToolTemperature() const;  // degrees Celsius, or InvalidReading
    const std::array<std::uint8_t, LengthV2>& GetRecord() const { return Record; }

private:
    double Reading(std::size_t offset) const;

    std::array<std::uint8_t, LengthV2> Record{};
};
