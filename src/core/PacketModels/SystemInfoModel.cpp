#include "core/PacketModels/SystemInfoModel.h"

#include <algorithm>
#include <cmath>

#include "core/PacketModels/PacketModelException.h"
#include "core/common/PacketBytes.h"

namespace {

constexpr std::size_t ToolCurrent = 42;
constexpr std::size_t SystemVoltage = 44;
constexpr std::size_t SystemTemperature = 48;
constexpr std::size_t BatteryVoltage = 52;
constexpr std::size_t ExternalVoltage = 54;

// The tool's converter: 3.3 V reference, 12 bits, a divider of 11 on the
// voltage inputs. Some constants are the tool's single-precision values.
constexpr double Reference = 3.3;
constexpr double Steps = static_cast<double>(4096.0f);
constexpr double Divider = static_cast<double>(11.0f);
constexpr double CurrentScale = static_cast<double>(24.73984f);
// LM20 transfer function solved for the temperature.
constexpr double SensorSlope = -207.64537239074707;
constexpr double SensorSquare = static_cast<double>(2676586.5f);
constexpr double SensorOffset = static_cast<double>(1481.96f);

}  // namespace

TSystemInfoModel::TSystemInfoModel(const std::uint8_t* bytes, std::size_t count)
{
    std::vector<std::uint8_t> packet;
    if (!TakeTwoLayoutPacket(bytes, count, LengthV1, LengthV2, Record.data(), packet))
        return;
    // Version 1 lacks the word at 46; everything from there on moves up by two.
    std::copy(packet.begin(), packet.begin() + 46, Record.begin());
    WriteLe16(&Record[46], 0xFFFF);
    std::copy(packet.begin() + 46, packet.end(), Record.begin() + 48);
}

double TSystemInfoModel::Reading(std::size_t offset) const
{
    return ReadLe16(&Record[offset]);
}

double TSystemInfoModel::GetSystemVoltage() const
{
    return Reading(SystemVoltage) * Reference / Steps * Divider;
}

double TSystemInfoModel::GetBatteryVoltage() const
{
    return Reading(BatteryVoltage) * Reference / Steps * Divider;
}

double TSystemInfoModel::GetExternalVoltage() const
{
    return Reading(ExternalVoltage) * Reference / Steps * Divider;
}

double TSystemInfoModel::GetToolCurrent() const
{
    return Reading(ToolCurrent) * Reference / CurrentScale;
}

double TSystemInfoModel::GetToolTemperature() const
{
    const double square = Reading(SystemTemperature) * SensorSlope + SensorSquare;
    if (square < 0.0)
        return InvalidReading;
    return std::sqrt(square) - SensorOffset;
}
