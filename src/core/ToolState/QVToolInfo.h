#pragma once
// The program's record of the connected tool: its survey state, the request
// being waited for, its last digest and its last system information. Shared
// by the tool thread, the long-operation workers and the user-interface thread.
#include <cstdint>
#include <string>

#include "core/ToolState/QVDigest.h"
#include "core/ToolState/QVState.h"
#include "core/ToolState/QVSystemInfo.h"

class TDigestHeaderPacket;
class TSystemInfoPacket;

class TQVToolInfo : public TQVState {
public:
    TQVToolInfo();
    TQVToolInfo(const TQVToolInfo&) = delete;
    TQVToolInfo& operator=(const TQVToolInfo&) = delete;

    // Forgets the digest and the system information (not the survey state).
    void Reset();
    void SetDigest(const std::string& serialNumber, double versionNumber, double revisionNumber,
                   double memoryUsePercent, std::uint32_t calibrationChecksum, std::uint32_t systemFlags,
                   std::int32_t toolTimeOffset);
    // From the packets just read: memory use in percent, unset values kept
    // unset. Nothing changes when the request read no packet.
    void SetDigest(const TDigestHeaderPacket& packet);
    void SetSystemInfo(const TSystemInfoPacket& packet);
    void SetSystemInfo(double systemVoltage, double externalVoltage, double batteryVoltage, double toolCurrent,
                       double toolTemperature);

    bool IsInfoValid();
    bool HasFatalFlags();
    bool HasTransientFlags();
    bool IsMemoryFull();
    bool IsLowVoltage();
    bool IsOverTemperature();

    std::string GetSerialNumberText();
    std::string GetVersionText();
    std::string GetRevisionText();
    std::string GetMemoryUsageText();
    std::string GetCalibrationChecksumText();
    std::string GetSystemFlagsText();
    // serial / version / revision / flags
    std::string GetIdentityText();
    std::int32_t GetToolTimeOffset();
    std::string GetSystemVoltageText(int decimals);
    std::string GetExternalVoltageText(int decimals);
    std::string GetBatteryVoltageText(int decimals);
    std::string GetToolCurrentText(int decimals);
    std::string GetTemperatureText(bool celsius, int decimals);
    // system / external / battery // current // temperature C, one decimal each
    std::string GetSystemInfoText();

    void ShowFlagWarnings();
    bool ConfirmContinueWithFlags();
    bool ConfirmClearTransientFlags();

    TQVDigest& Digest() { return DigestInfo; }
    TQVSystemInfo& SystemInfo() { return SysInfo; }

private:
    TQVDigest DigestInfo;
    TQVSystemInfo SysInfo;
};
