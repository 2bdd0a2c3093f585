#include "Lintrel/ModemState.h"

#include <cstdlib>

#include "Lintrel/Rev1Modem.h"

TModemState::TModemState() { Reset(); }

void TModemState::Reset()
{
    TMXLock lock(Mutex);
    Uphole.Reset();
    Downhole.Reset();
}

void TModemState::MarkUpholeNoResponse()
{
    TMXLock lock(Mutex);
    Reset();
    Uphole.MarkNoResponse();
}

void TModemState::MarkUpholeUnsupported()
{
    TMXLock lock(Mutex);
    Reset();
    Uphole.MarkUnsupported();
}

bool TModemState::bParseStatusLine(std::string_view line)
{
    if (line.find("Rev 1.0") != std::string_view::npos) {
        Uphole.MarkRev1();
        Downhole.MarkRev1();
        // The message is the line; keep an over-long one short.
        throw ERev1Modem(std::string(line.substr(0, 2 * TModem::MaxStatusLineLength)));
    }
    if (!Uphole.bParseStatusLine(line)) Downhole.bParseStatusLine(line);
    return true;
}

bool TModemState::bIsEndOfStatus(std::string_view line)
{
    const auto has = [line](std::string_view s) { return line.find(s) != std::string_view::npos; };
    if (has("SN") && Uphole.GetFirmware() < 1.006) return true;
    if (has("sn") && Downhole.GetFirmware() < 1.006) return true;
    if (has("+*") && Uphole.GetFirmware() > 1.007) return true;
    if (has("-*") && Downhole.GetFirmware() > 1.007) return true;
    return false;
}

void TModemState::SetDownholeStatusValid(bool valid)
{
    TMXLock lock(Mutex);
    Downhole.SetStatusValid(valid);
    if (valid) Uphole.SetStatusValid(true);
}

bool TModemState::ShouldModemPowerTool()
{
    TMXLock lock(Mutex);
    return Downhole.ShouldModemPowerTool();
}

void TModemState::SetModemPowersTool(bool flag)
{
    TMXLock lock(Mutex);
    Downhole.SetModemPowersTool(flag);
}

bool TModemState::IsToolPowerOn()
{
    TMXLock lock(Mutex);
    return Downhole.IsToolPowerOn();
}

bool TModemState::IsToolPowerLowLevel()
{
    TMXLock lock(Mutex);
    return Downhole.IsToolPowerLowLevel();
}

bool TModemState::bDownholeResetDetected()
{
    const std::int32_t current = TModemStates::UptimeDifference(Uphole, Downhole);
    if (current < RestartMinimumDifference) return false;
    return std::abs(current - History.LatestUptimeDifference()) > RestartDifferenceChange;
}

void TModemState::RecordSnapshot(const std::string& folder) { History.AppendToLog(Uphole, Downhole, folder); }

std::string TModemState::TemperatureText(bool celsius)
{
    TMXLock lock(Mutex);
    return Uphole.TemperatureText(celsius) + "/" + Downhole.TemperatureText(celsius);
}

std::string TModemState::FirmwareText() { return Uphole.FirmwareText() + "/" + Downhole.FirmwareText(); }
std::string TModemState::HardwareText() { return Uphole.HardwareText() + "/" + Downhole.HardwareText(); }

std::string TModemState::UpholeFirmwareText()
{
    TMXLock lock(Mutex);
    return Uphole.FirmwareText();
}

std::string TModemState::DownholeFirmwareText()
{
    TMXLock lock(Mutex);
    return Downhole.FirmwareText();
}

std::string TModemState::UpholeHardwareText()
{
    TMXLock lock(Mutex);
    return Uphole.HardwareText();
}

std::string TModemState::DownholeHardwareText()
{
    TMXLock lock(Mutex);
    return Downhole.HardwareText();
}

std::string TModemState::UpholeSerialText()
{
    TMXLock lock(Mutex);
    return Uphole.SerialNumberText();
}

std::string TModemState::DownholeSerialText()
{
    TMXLock lock(Mutex);
    return Downhole.SerialNumberText();
}

std::string TModemState::ToolPowerText() { return Downhole.ToolPowerText(); }

std::string TModemState::LinePowerValueText()
{
    TMXLock lock(Mutex);
    return Uphole.LinePowerText(Downhole.GetVoltage());
}

std::string TModemState::LinePowerText()
{
    const std::string value = LinePowerValueText();
    return value == "-" ? value : value + " %";
}

std::string TModemState::SummaryText() { return Uphole.SummaryText() + "/" + Downhole.SummaryText(); }
