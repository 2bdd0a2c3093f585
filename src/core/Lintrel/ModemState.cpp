/*
 * Combines the uphole and downhole records into one state: it routes listing lines to them,
 * recognises the end of a listing, and answers questions that need both. Lines go in through
 * bParseStatusLine, and the text and test methods read the result. Where a method takes the
 * state's Mutex, it does so before calling into the records, whose own locks come second. Some
 * single forwards and the parsing itself do not take it. CanBootload and IsModemPair are checks
 * that also give a reason when they refuse.
 */
#include "core/Lintrel/ModemState.h"

#include <cmath>
#include <cstdlib>

#include "core/Lintrel/Rev1Modem.h"
#include "core/common/Convert.h"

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
    // Reset locks Mutex a second time, so it must be re-entrant. The mark comes last so that it is
    // set on cleared records.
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
    // Tested before any key reader. Both records are marked before the throw, because the
    // exception skips the rest; callers must be ready to catch ERev1Modem.
    if (line.find("Rev 1.0") != std::string_view::npos) {
        Uphole.MarkRev1();
        Downhole.MarkRev1();
        // The message is the line; keep an over-long one short.
        throw ERev1Modem(std::string(line.substr(0, 2 * TModem::MaxStatusLineLength)));
    }
    // The downhole record only sees lines the uphole record refused. Its result is not passed on:
    // the method returns true for an unrecognised line too.
    if (!Uphole.bParseStatusLine(line)) Downhole.bParseStatusLine(line);
    return true;
}

bool TModemState::bIsEndOfStatus(std::string_view line)
{
    const auto has = [line](std::string_view s) { return line.find(s) != std::string_view::npos; };
    // Older firmware ends its listing with the serial number line, newer firmware with a line
    // containing "+*" or "-*". The firmware line must have been parsed before this test, since an
    // unset version, 999999, counts as newer and a serial line would not end the listing.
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
    // Validity spreads one way only: a valid downhole status makes the uphole one valid too, while
    // an invalid one leaves the uphole flag as it was.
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
    // A restart is inferred from the uptime difference between the modems. A difference below the
    // minimum is ignored; otherwise it is compared with the latest one in the history, and a
    // change in either direction counts once it exceeds the limit.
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
    // The uphole record works out the value from the downhole voltage, so both are read under one
    // state lock.
    return Uphole.LinePowerText(Downhole.GetVoltage());
}

std::string TModemState::LinePowerText()
{
    const std::string value = LinePowerValueText();
    // The percent sign is added only to a real value, so an unknown one stays a bare "-".
    return value == "-" ? value : value + " %";
}

std::string TModemState::SummaryText() { return Uphole.SummaryText() + "/" + Downhole.SummaryText(); }

// This and the similar getters below run their read inside UnderLock, which returns what the
// lambda returns.
std::string TModemState::GetUHTemperatureText(bool celsius)
{
    return UnderLock([&] { return Uphole.TemperatureText(celsius); });
}

std::string TModemState::GetDHTemperatureText(bool celsius)
{
    return UnderLock([&] { return Downhole.TemperatureText(celsius); });
}

std::string TModemState::GetUHVoltageText() { return UnderLock([&] { return Uphole.GetVoltageText(); }); }
std::string TModemState::GetDHVoltageText() { return UnderLock([&] { return Downhole.GetVoltageText(); }); }
std::string TModemState::GetDHMinVoltageText() { return UnderLock([&] { return Downhole.GetMinVoltageText(); }); }
// The record's lock alone is enough for one value.
std::string TModemState::GetDHToolPowerVoltageText() { return Downhole.GetToolPowerVoltageText(1); }
std::string TModemState::GetUHModTypeText() { return UnderLock([&] { return Uphole.GetModTypeText(); }); }
std::string TModemState::GetUHNoiseText() { return UnderLock([&] { return Uphole.NoiseText(); }); }
std::string TModemState::GetDHNoiseText() { return UnderLock([&] { return Downhole.NoiseText(); }); }
std::string TModemState::GetUHUptimeText() { return UnderLock([&] { return Uphole.UptimeText(); }); }
std::string TModemState::GetDHUptimeText() { return UnderLock([&] { return Downhole.UptimeText(); }); }

std::string TModemState::GetUHBootloaderResultText()
{
    return UnderLock([&] { return Uphole.GetBootloaderResultText() + " " + Uphole.BootloadCodeText(); });
}

std::string TModemState::GetDHBootloaderResultText()
{
    // Text and number are read in one section so that they belong to the same code: 0 gives
    // "Success 0", an unset code "Code Not Set -".
    return UnderLock([&] { return Downhole.GetBootloaderResultText() + " " + Downhole.BootloadCodeText(); });
}

bool TModemState::IsUHBootloaderSuccess() { return UnderLock([&] { return Uphole.IsBootloaderSuccess(); }); }
bool TModemState::IsDHBootloaderSuccess() { return UnderLock([&] { return Downhole.IsBootloaderSuccess(); }); }
std::int32_t TModemState::GetUHAttenuationLevel() { return UnderLock([&] { return Uphole.GetAttenuationLevel(); }); }
std::int32_t TModemState::GetDHAttenuationLevel() { return UnderLock([&] { return Downhole.GetAttenuationLevel(); }); }
std::string TModemState::GetUHAttenuationText() { return UnderLock([&] { return Uphole.GetAttenuationText(); }); }
std::string TModemState::GetDHAttenuationText() { return UnderLock([&] { return Downhole.GetAttenuationText(); }); }

void TModemState::FillUHAttenuationLevels(std::vector<std::string>& list)
{
    UnderLock([&] { TModemAttenuation::FillLevelList(list, Uphole.HardwareText()); });
}

void TModemState::FillDHAttenuationLevels(std::vector<std::string>& list)
{
    // The level list depends on the hardware text; while the version is unset the list holds just
    // "Attenuation Not Available".
    UnderLock([&] { TModemAttenuation::FillLevelList(list, Downhole.HardwareText()); });
}

// The tests run from status to serial numbers to firmware, and the first failure sets the reason.
// On success reason is left untouched, so callers should read it only after false.
bool TModemState::CanBootload(std::string& reason)
{
    TMXLock lock(Mutex);
    if (!Uphole.IsStatusValid() || !Downhole.IsStatusValid()) {
        reason = "Modems must be live and communicating.";
        return false;
    }
    if (!Uphole.HasSerialNumber() || !Downhole.HasSerialNumber()) {
        reason = "Modems must be communicating. Update status.";
        return false;
    }
    // The tolerance keeps a version equal to the minimum from failing through binary rounding.
    const double lowest = MinimumBootloadFirmware - FirmwareTolerance;
    if (Uphole.GetFirmware() < lowest || Downhole.GetFirmware() < lowest) {
        reason = "Bootloading not available below firmware version " + FloatFixedText(MinimumBootloadFirmware, 3, 7) +
                 ".";
        return false;
    }
    return true;
}

bool TModemState::IsModemPair(std::string& reason)
{
    TMXLock lock(Mutex);
    // Only characters 4 to 8 of the two serials have to match.
    const auto pairPart = [](const std::string& serial) { return serial.size() > 3 ? serial.substr(3, 5) : ""; };
    // For "W12-3456" the compared part is "-3456", so the characters before the '-' may differ.
    // The size test in pairPart matters because substr throws when it starts beyond the end, as it
    // would for the one-character "-" of an unset serial.
    if (pairPart(Uphole.SerialNumberText()) != pairPart(Downhole.SerialNumberText())) {
        reason = "Serial Numbers are not equal. Modems are not a pair.";
        return false;
    }
    // Versions are doubles, so they are compared within the tolerance rather than for exact
    // equality.
    if (std::fabs(Uphole.GetFirmware() - Downhole.GetFirmware()) > FirmwareTolerance) {
        reason = "Firmware versions are not equal.";
        return false;
    }
    return true;
}
