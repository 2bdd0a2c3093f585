#pragma once
// The downhole modem above the tool: the common values plus its minimum
// voltage and the power output to the tool.
#include <string>
#include <string_view>

#include "core/Lintrel/Modem.h"

class TDownholeModem : public TModem {
public:
    // "Invalid" reported as the tool power voltage.
    static constexpr double InvalidToolPowerVoltage = 9898989.0;
    // Firmware newer than this can power the tool.
    static constexpr double ToolPowerFirmware = 1.006;
    static constexpr double LowLevelVoltage = 20.0;

    TDownholeModem();
    // The whole record in one section: the source's DownholeMutex is held
    // while its base part (under its Mutex) and its own fields are read.
    TDownholeModem(const TDownholeModem& source);
    TDownholeModem& operator=(const TDownholeModem&) = delete;
    ~TDownholeModem() = default;

    void Reset();

    bool SupportsToolPower();
    bool ShouldModemPowerTool();
    void SetModemPowersTool(bool flag);
    bool GetModemPowersTool();
    bool IsToolPowerOn();
    bool IsToolPowerLowLevel();

    double GetMinimumVoltage();
    void SetMinimumVoltage(double value);
    void SetToolPowered(bool value);
    double GetToolPowerVoltage();
    void SetToolPowerVoltage(double value);

    std::string ToolPowerText();
    std::string GetMinVoltageText();
    // "INVALID" when the modem said so.
    std::string GetToolPowerVoltageText(int decimals);

    bool bParseStatusLine(std::string_view line);

private:
    bool bReadMinimumVoltage(std::string_view line);
    bool bReadToolPowered(std::string_view line);
    bool bReadToolPowerVoltage(std::string_view line);

    TDownholeModem(const TDownholeModem& source, const TMXLock& held);

    mutable TMutex DownholeMutex;
    double MinimumVoltage = Unset;
    bool ToolPowered = false;
    bool ModemPowersTool = true;
    double ToolPowerVoltage = Unset;
};
