/*
 * Joins the survey state it inherits with two records, the last digest and the last system
 * information, and passes queries on to the one that holds the answer. Packets enter through the
 * SetDigest and SetSystemInfo overloads, which unpack them into plain values. The two records are
 * filled independently, so they can stem from different moments.
 */
#include "core/ToolState/QVToolInfo.h"

#include "core/Packets/DigestHeaderPacket.h"
#include "core/Packets/SystemInfoPacket.h"

TQVToolInfo::TQVToolInfo()
{
    Reset();
}

// Hides the Reset of TQVState: called on this class it clears only the two records, and a running
// survey goes on. Ending the survey is EndSurvey's work.
void TQVToolInfo::Reset()
{
    DigestInfo.Reset();
    SysInfo.Reset();
}

void TQVToolInfo::SetDigest(const std::string& serialNumber, double versionNumber, double revisionNumber,
                            double memoryUsePercent, std::uint32_t calibrationChecksum, std::uint32_t systemFlags,
                            std::int32_t toolTimeOffset)
{
    DigestInfo.Set(serialNumber, versionNumber, revisionNumber, memoryUsePercent, calibrationChecksum, systemFlags,
                   toolTimeOffset);
}

void TQVToolInfo::SetSystemInfo(double systemVoltage, double externalVoltage, double batteryVoltage,
                                double toolCurrent, double toolTemperature)
{
    SysInfo.Set(systemVoltage, externalVoltage, batteryVoltage, toolCurrent, toolTemperature);
}

void TQVToolInfo::SetDigest(const TDigestHeaderPacket& packet)
{
    // Without a model the earlier digest stays in place, not blanked; call Reset first if old
    // values must not outlive a failed request. The call below picks the overload with plain
    // values, so it does not recurse.
    if (!packet.Model()) return;
    SetDigest(packet.GetSerialNumber(), packet.GetVersionNumber(), packet.GetRevisionNumber(),
              packet.GetMemoryUsagePercent(), packet.GetCalibrationChecksum(), packet.GetSystemFlags(),
              packet.GetToolTimeOffset());
}

void TQVToolInfo::SetSystemInfo(const TSystemInfoPacket& packet)
{
    // As with the digest, the previous readings remain when there is no model.
    if (!packet.Model()) return;
    SetSystemInfo(packet.GetSystemVoltage(), packet.GetExternalVoltage(), packet.GetBatteryVoltage(),
                  packet.GetToolCurrent(), packet.GetToolTemperature());
}

// Both records must be complete; a digest alone is not enough.
bool TQVToolInfo::IsInfoValid() { return SysInfo.IsComplete() && DigestInfo.IsComplete(); }
bool TQVToolInfo::HasFatalFlags() { return DigestInfo.HasFatalFlags(); }
bool TQVToolInfo::HasTransientFlags() { return DigestInfo.HasTransientFlags(); }
bool TQVToolInfo::IsMemoryFull() { return DigestInfo.IsMemoryFull(); }
bool TQVToolInfo::IsLowVoltage() { return SysInfo.IsLowVoltage(); }
bool TQVToolInfo::IsOverTemperature() { return SysInfo.IsOverTemperature(); }

std::string TQVToolInfo::GetSerialNumberText() { return DigestInfo.GetSerialNumberText(); }
std::string TQVToolInfo::GetVersionText() { return DigestInfo.GetVersionText(); }
std::string TQVToolInfo::GetRevisionText() { return DigestInfo.GetRevisionText(); }
std::string TQVToolInfo::GetMemoryUsageText() { return DigestInfo.GetMemoryUsageText(); }
std::string TQVToolInfo::GetCalibrationChecksumText() { return DigestInfo.GetCalibrationChecksumText(); }
std::string TQVToolInfo::GetSystemFlagsText() { return DigestInfo.GetSystemFlagsText(); }

std::string TQVToolInfo::GetIdentityText()
{
    return GetSerialNumberText() + " / " + GetVersionText() + " / " + GetRevisionText() + " / " +
           GetSystemFlagsText();
}

std::int32_t TQVToolInfo::GetToolTimeOffset() { return DigestInfo.GetToolTimeOffset(); }
std::string TQVToolInfo::GetSystemVoltageText(int decimals) { return SysInfo.GetSystemVoltageText(decimals); }
std::string TQVToolInfo::GetExternalVoltageText(int decimals) { return SysInfo.GetExternalVoltageText(decimals); }
std::string TQVToolInfo::GetBatteryVoltageText(int decimals) { return SysInfo.GetBatteryVoltageText(decimals); }
std::string TQVToolInfo::GetToolCurrentText(int decimals) { return SysInfo.GetToolCurrentText(decimals); }

std::string TQVToolInfo::GetTemperatureText(bool celsius, int decimals)
{
    return SysInfo.GetTemperatureText(celsius, decimals);
}

// Readings of 12, unknown, 7.5, 100 and 25 give "12.0 V / - / 7.5 V // 100.0 mA // 25.0 C". The
// voltage and current texts bring their own units, but the temperature text has none, so " C" is
// added here and the argument must stay true (Celsius). An unknown temperature shows as "- C".
std::string TQVToolInfo::GetSystemInfoText()
{
    return GetSystemVoltageText(1) + " / " + GetExternalVoltageText(1) + " / " + GetBatteryVoltageText(1) + " // " +
           GetToolCurrentText(1) + " // " + GetTemperatureText(true, 1) + " C";
}

void TQVToolInfo::ShowFlagWarnings() { DigestInfo.ShowFlagWarnings(); }
bool TQVToolInfo::ConfirmContinueWithFlags() { return DigestInfo.ConfirmContinueWithFlags(); }
bool TQVToolInfo::ConfirmClearTransientFlags() { return DigestInfo.ConfirmClearTransientFlags(); }
