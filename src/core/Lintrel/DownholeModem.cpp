/*
 * Extends the common modem record with the tool power output and its voltages, filled line by line
 * from the downhole status listing. bParseStatusLine picks a reader by key, and the reader stores
 * its value through a locked setter only once the text has parsed. Getters and text methods then
 * read the fields under DownholeMutex. Where the base record is needed as well, DownholeMutex is
 * taken first and the base Mutex second; keep that order.
 */
#include "core/Lintrel/DownholeModem.h"

#include <cmath>

#include "core/common/Convert.h"

TDownholeModem::TDownholeModem() { Reset(); }

// The temporary lock lives until the delegated constructor has finished, so the source cannot
// change halfway through the copy. The new object gets a mutex of its own.
TDownholeModem::TDownholeModem(const TDownholeModem& source)
    : TDownholeModem(source, TMXLock(source.DownholeMutex))
{
}

TDownholeModem::TDownholeModem(const TDownholeModem& source, const TMXLock&)
    : TModem(source),
      MinimumVoltage(source.MinimumVoltage),
      ToolPowered(source.ToolPowered),
      ModemPowersTool(source.ModemPowersTool),
      ToolPowerVoltage(source.ToolPowerVoltage)
{
}

void TDownholeModem::Reset()
{
    TMXLock lock(DownholeMutex);
    TModem::Reset();
    MinimumVoltage = Unset;
    ToolPowerVoltage = Unset;
    ToolPowered = false;
    ModemPowersTool = true;
}

bool TDownholeModem::SupportsToolPower()
{
    TMXLock lock(DownholeMutex);
    // The Rev 1 marker 989898 is numerically above 1.006, so it must be ruled out before the
    // comparison.
    if (IsRev1()) return false;
    return GetFirmware() > ToolPowerFirmware;
}

bool TDownholeModem::ShouldModemPowerTool()
{
    TMXLock lock(DownholeMutex);
    // SupportsToolPower locks DownholeMutex again on the same thread, so the mutex has to be
    // re-entrant.
    return SupportsToolPower() && ModemPowersTool;
}

void TDownholeModem::SetModemPowersTool(bool flag)
{
    TMXLock lock(DownholeMutex);
    ModemPowersTool = flag;
}

bool TDownholeModem::GetModemPowersTool()
{
    TMXLock lock(DownholeMutex);
    return ModemPowersTool;
}

bool TDownholeModem::IsToolPowerOn()
{
    TMXLock lock(DownholeMutex);
    return ToolPowered;
}

bool TDownholeModem::IsToolPowerLowLevel()
{
    TMXLock lock(DownholeMutex);
    // The "Invalid" marker is a number, not a measurement, and is never low. The unset value
    // 999999 is not low either, being far above 20; 19.9 is low, 20.0 is not.
    if (std::fabs(ToolPowerVoltage - InvalidToolPowerVoltage) < 0.00001) return false;
    return ToolPowerVoltage < LowLevelVoltage;
}

double TDownholeModem::GetMinimumVoltage()
{
    TMXLock lock(DownholeMutex);
    return MinimumVoltage;
}

void TDownholeModem::SetMinimumVoltage(double value)
{
    TMXLock lock(DownholeMutex);
    MinimumVoltage = value;
}

void TDownholeModem::SetToolPowered(bool value)
{
    TMXLock lock(DownholeMutex);
    ToolPowered = value;
}

double TDownholeModem::GetToolPowerVoltage()
{
    TMXLock lock(DownholeMutex);
    return ToolPowerVoltage;
}

void TDownholeModem::SetToolPowerVoltage(double value)
{
    TMXLock lock(DownholeMutex);
    ToolPowerVoltage = value;
}

std::string TDownholeModem::ToolPowerText()
{
    TMXLock lock(DownholeMutex);
    // ToolPowered is a plain bool without an unset state, so the minimum voltage tells whether
    // anything is known yet.
    if (IsUnset(MinimumVoltage)) return "-";
    return ToolPowered ? "On" : "Off";
}

std::string TDownholeModem::GetMinVoltageText()
{
    TMXLock lock(DownholeMutex);
    return IsUnset(MinimumVoltage) ? "-" : FloatFixedText(MinimumVoltage, 1, 7);
}

std::string TDownholeModem::GetToolPowerVoltageText(int decimals)
{
    TMXLock lock(DownholeMutex);
    if (std::fabs(ToolPowerVoltage - InvalidToolPowerVoltage) < 0.00001) return "INVALID";
    if (IsUnset(ToolPowerVoltage)) return "-";
    return FloatFixedText(ToolPowerVoltage, decimals, 7);
}

bool TDownholeModem::bReadMinimumVoltage(std::string_view line)
{
    const auto v = NumberBeforeBlank(line);
    if (!v) return false;
    SetMinimumVoltage(*v);
    return true;
}

bool TDownholeModem::bReadToolPowered(std::string_view line)
{
    // The search is for upper case, so the lower-case key "o" cannot match by itself. A line with
    // neither word leaves the stored state alone.
    if (line.find("ON") != std::string_view::npos) {
        SetToolPowered(true);
        return true;
    }
    if (line.find("OFF") != std::string_view::npos) {
        SetToolPowered(false);
        return true;
    }
    return false;
}

bool TDownholeModem::bReadToolPowerVoltage(std::string_view line)
{
    if (const auto v = NumberBeforeBlank(line)) {
        SetToolPowerVoltage(*v);
        return true;
    }
    // Reached only when no number could be read; the marker stored here is what
    // GetToolPowerVoltageText shows as "INVALID".
    if (line.find("Invalid") != std::string_view::npos) {
        SetToolPowerVoltage(InvalidToolPowerVoltage);
        return true;
    }
    return false;
}

bool TDownholeModem::bParseStatusLine(std::string_view line)
{
    if (line.size() > MaxStatusLineLength) return false;
    // substr shortens itself to the line, so an empty or very short line simply does not match.
    const auto begins = [line](std::string_view key) { return line.substr(0, key.size()) == key; };
    // A line containing "sw" or "hw" is settled here: bReadFirmware and bReadHardware still want
    // the key at the start, and a refusal does not fall through to the keys below.
    if (line.find("sw") != std::string_view::npos) return bReadFirmware(line);
    if (line.find("hw") != std::string_view::npos) return bReadHardware(line);
    if (begins("t")) return bReadTemperature(line);
    if (begins("c")) return bReadUptime(line);
    if (begins("a")) return bReadAttenuation(line);
    if (begins("q")) return bReadNoise(line);
    if (begins("v")) return bReadVoltage(line);
    if (begins("u")) return bReadMinimumVoltage(line);
    if (begins("sn")) return bReadSerialNumber(line);
    if (begins("o")) return bReadToolPowered(line);
    if (begins("b")) return bReadBootloadCode(line);
    if (begins("g")) return bReadToolPowerVoltage(line);
    return false;
}
