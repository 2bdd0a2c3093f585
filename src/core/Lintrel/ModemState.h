#pragma once
// The program's picture of the two wireline modems: both records under one
// lock, the reading of their status listings, the side-by-side texts, the
// tool-power questions, restart detection and the snapshot history.
#include <string>
#include <string_view>
#include <vector>

#include "core/Lintrel/DownholeModem.h"
#include "core/Lintrel/ModemStates.h"
#include "core/Lintrel/UpholeModem.h"
#include "core/common/MXLock.h"

class TModemState {
public:
    // Joined to the data folder by callers to find the modem log.
    static constexpr const char* ModemLogFolderName = "Lintrel";
    // A restart shows as an uptime difference of at least this much...
    static constexpr std::int32_t RestartMinimumDifference = 10;
    // ...that moved by more than this since the latest snapshot.
    static constexpr std::int32_t RestartDifferenceChange = 15;

    TModemState();
    TModemState(const TModemState&) = delete;
    TModemState& operator=(const TModemState&) = delete;
    ~TModemState() = default;

    void Reset();
    void MarkUpholeNoResponse();
    void MarkUpholeUnsupported();

    // Reads one status line (text after the opening '*', up to and with the
    // closing '*'). Always true; throws ERev1Modem for a first-revision modem.
    bool bParseStatusLine(std::string_view line);
    bool bIsEndOfStatus(std::string_view line);
    void SetDownholeStatusValid(bool valid);

    bool ShouldModemPowerTool();
    void SetModemPowersTool(bool flag);
    bool IsToolPowerOn();
    bool IsToolPowerLowLevel();
    bool bDownholeResetDetected();
    // Appends to folder/ModemLog.txt and keeps a snapshot; file errors throw.
    void RecordSnapshot(const std::string& folder);

    std::string TemperatureText(bool celsius);
    std::string FirmwareText();
    std::string HardwareText();
    std::string UpholeFirmwareText();
    std::string DownholeFirmwareText();
    std::string UpholeHardwareText();
    std::string DownholeHardwareText();
    std::string UpholeSerialText();
    std::string DownholeSerialText();
    std::string ToolPowerText();
    std::string LinePowerValueText();
    std::string LinePowerText();
    std::string SummaryText();

    // The modem utility's texts of one modem (UH uphole, DH downhole).
    std::string GetUHTemperatureText(bool celsius);
    std::string GetDHTemperatureText(bool celsius);
    std::string GetUHVoltageText();
    std::string GetDHVoltageText();
    std::string GetDHMinVoltageText();
    std::string GetDHToolPowerVoltageText();
    std::string GetUHModTypeText();
    std::string GetUHNoiseText();
    std::string GetDHNoiseText();
    std::string GetUHUptimeText();
    std::string GetDHUptimeText();
    // "Success 0", "Code Not Set -".
    std::string GetUHBootloaderResultText();
    std::string GetDHBootloaderResultText();
    bool IsUHBootloaderSuccess();
    bool IsDHBootloaderSuccess();
    std::int32_t GetUHAttenuationLevel();
    std::int32_t GetDHAttenuationLevel();
    std::string GetUHAttenuationText();
    std::string GetDHAttenuationText();
    void FillUHAttenuationLevels(std::vector<std::string>& list);
    void FillDHAttenuationLevels(std::vector<std::string>& list);

    // Whether a firmware update may start; when not, the reason says why
    // (and is left alone otherwise).
    bool CanBootload(std::string& reason);
    // Whether the two modems belong together: the same serial from its
    // fourth character on and the same firmware.
    bool IsModemPair(std::string& reason);

    // The oldest firmware the bootloader runs on.
    static constexpr double MinimumBootloadFirmware = 2.0;
    static constexpr double FirmwareTolerance = 0.0001;

    TUpholeModem Uphole;
    TDownholeModem Downhole;
    TModemStates History;

private:
    // The call under the state's lock (taken before any record's own).
    template <class F>
    auto UnderLock(F&& call)
    {
        TMXLock lock(Mutex);
        return call();
    }

    TMutex Mutex;
};
