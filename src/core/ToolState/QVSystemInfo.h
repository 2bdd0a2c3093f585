#pragma once
// The tool's voltages, current and temperature from its last system
// information packet. A value not received holds Unset.
#include <string>

#include "core/common/MXLock.h"

class TQVSystemInfo {
public:
    static constexpr double Unset = 99999.0;
    static constexpr double LowVoltageLimit = 8.0;       // volts
    static constexpr double OverTemperatureLimit = 65.0;  // degrees Celsius

    TQVSystemInfo();

    void Reset();
    void Set(double systemVoltage, double externalVoltage, double batteryVoltage, double toolCurrent,
             double toolTemperature);

    // More than 0.1 away from Unset.
    static bool IsKnown(double value);
    bool IsComplete();
    bool IsLowVoltage();
    bool IsOverTemperature();

    double GetSystemVoltage();
    double GetExternalVoltage();
    double GetBatteryVoltage();
    double GetToolCurrent();
    double GetToolTemperature();

    // Value with that many decimals and its unit; "-" when not known.
    std::string GetSystemVoltageText(int decimals);
    std::string GetExternalVoltageText(int decimals);
    std::string GetBatteryVoltageText(int decimals);
    std::string GetToolCurrentText(int decimals);
    // Degrees Celsius, or Fahrenheit when celsius is false; no unit.
    std::string GetTemperatureText(bool celsius, int decimals);

private:
    std::string ValueText(const double& field, int decimals, const char* unit);

    TMutex Mutex;
    double SystemVoltage = Unset;
    double ExternalVoltage = Unset;
    double BatteryVoltage = Unset;
    double ToolCurrent = Unset;
    double ToolTemperature = Unset;
};

// Fixed notation with 7 significant digits and `decimals` decimals, the way
// the tool record shows its numbers.
std::string ToolValueText(double value, int decimals);
