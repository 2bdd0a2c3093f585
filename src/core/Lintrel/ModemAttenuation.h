#pragma once
// The line attenuation setting that one modem reports.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/MXLock.h"

class TModemAttenuation {
public:
    TModemAttenuation();
    TModemAttenuation(const TModemAttenuation& source);
    TModemAttenuation& operator=(const TModemAttenuation&) = delete;

    void Reset();
    std::int32_t GetLevel();
    std::int32_t GetMode();
    // Both at once, so a reader never sees a level of one listing with the
    // mode of another.
    void Set(std::int32_t mode, std::int32_t level);

    std::string ModeText();
    std::string LevelText();
    // "-" when unset, else "Auto at Level 2" or "Manual at Level 5".
    std::string GetSettingText();

    // Cable length of a level on a modem of that hardware version:
    // "10.8 kft", "N/A" below 2.05, "-" for an unknown level or version.
    static std::string GetCableLengthText(std::int32_t level, double hardwareVersion);
    // "2 - 4.0 kft".
    static std::string GetLevelItemText(std::int32_t level, double hardwareVersion);
    // What the attenuation command sends: "A", "M<level>", or empty for an
    // unset type (nothing to send).
    static std::string MakeSettingCode(std::int32_t level, std::int32_t type);
    // The levels a modem of that hardware text (as shown, one decimal) offers.
    static void FillLevelList(std::vector<std::string>& list, const std::string& hardwareText);

    // "<key>\tA 5*" (automatic) or "<key>\tM 12*" (manual).
    bool bParseStatusLine(std::string_view line);

private:
    mutable TMutex Mutex;
    std::int32_t Level = -1;
    std::int32_t Mode = -1;
};
