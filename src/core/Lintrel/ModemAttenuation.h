#pragma once
// The line attenuation setting that one modem reports.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/MXLock.h"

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

    // "<key>\tA 5*" (automatic) or "<key>\tM 12*" (manual).
    bool bParseStatusLine(std::string_view line);

private:
    mutable TMutex Mutex;
    std::int32_t Level = -1;
    std::int32_t Mode = -1;
};
