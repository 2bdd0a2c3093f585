/*
 * Stores the five readings of a system information packet and answers limit checks and display
 * texts from them. Set replaces all five under one lock, so IsComplete cannot see a half-written
 * packet. Unset marks a missing reading, and IsKnown is the test for it before a value is judged
 * or shown.
 */
#include "core/ToolState/QVSystemInfo.h"

#include <cmath>

#include "core/common/Convert.h"

std::string ToolValueText(double value, int decimals)
{
    return FloatFixedText(value, decimals, 7);
}

TQVSystemInfo::TQVSystemInfo()
{
    Reset();
}

void TQVSystemInfo::Reset()
{
    Set(Unset, Unset, Unset, Unset, Unset);
}

void TQVSystemInfo::Set(double systemVoltage, double externalVoltage, double batteryVoltage, double toolCurrent,
                        double toolTemperature)
{
    TMXLock lock(Mutex);
    SystemVoltage = systemVoltage;
    ExternalVoltage = externalVoltage;
    BatteryVoltage = batteryVoltage;
    ToolCurrent = toolCurrent;
    ToolTemperature = toolTemperature;
}

bool TQVSystemInfo::IsKnown(double value)
{
    // A NaN from a broken reading is not a value either.
    return std::fabs(value - Unset) > 0.1;
}

bool TQVSystemInfo::IsComplete()
{
    TMXLock lock(Mutex);
    return IsKnown(SystemVoltage) && IsKnown(ExternalVoltage) && IsKnown(BatteryVoltage) && IsKnown(ToolCurrent) &&
           IsKnown(ToolTemperature);
}

bool TQVSystemInfo::IsLowVoltage()
{
    TMXLock lock(Mutex);
    return IsKnown(SystemVoltage) && SystemVoltage < LowVoltageLimit;
}

bool TQVSystemInfo::IsOverTemperature()
{
    TMXLock lock(Mutex);
    // The known check matters here, as Unset (99999) lies above the limit. Exactly 65.0 is not yet
    // over.
    return IsKnown(ToolTemperature) && ToolTemperature > OverTemperatureLimit;
}

double TQVSystemInfo::GetSystemVoltage() { return ReadLocked(Mutex, SystemVoltage); }
double TQVSystemInfo::GetExternalVoltage() { return ReadLocked(Mutex, ExternalVoltage); }
double TQVSystemInfo::GetBatteryVoltage() { return ReadLocked(Mutex, BatteryVoltage); }
double TQVSystemInfo::GetToolCurrent() { return ReadLocked(Mutex, ToolCurrent); }
double TQVSystemInfo::GetToolTemperature() { return ReadLocked(Mutex, ToolTemperature); }

// The field comes by reference so that it is read under the lock here, not by the caller
// beforehand. It must be a member guarded by Mutex.
std::string TQVSystemInfo::ValueText(const double& field, int decimals, const char* unit)
{
    const double value = ReadLocked(Mutex, field);
    if (!IsKnown(value)) return "-";
    return ToolValueText(value, decimals) + unit;
}

std::string TQVSystemInfo::GetSystemVoltageText(int decimals) { return ValueText(SystemVoltage, decimals, " V"); }
std::string TQVSystemInfo::GetExternalVoltageText(int decimals) { return ValueText(ExternalVoltage, decimals, " V"); }
std::string TQVSystemInfo::GetBatteryVoltageText(int decimals) { return ValueText(BatteryVoltage, decimals, " V"); }
std::string TQVSystemInfo::GetToolCurrentText(int decimals) { return ValueText(ToolCurrent, decimals, " mA"); }

std::string TQVSystemInfo::GetTemperatureText(bool celsius, int decimals)
{
    const double value = GetToolTemperature();
    // Checked before converting: Unset turned into Fahrenheit would be 180030.2 and pass as a
    // reading. A real 65 becomes 149.
    if (!IsKnown(value)) return "-";
    return ToolValueText(celsius ? value : value * 9.0 / 5.0 + 32.0, decimals);
}
