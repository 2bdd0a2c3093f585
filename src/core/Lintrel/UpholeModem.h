#pragma once
// The uphole modem at surface: the common values plus the line state and
// modulation that only it reports.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/Lintrel/Modem.h"

class TUpholeModem : public TModem {
public:
    enum : std::int32_t {
        LineUndefined = 0,
        LineLive = 1,
        LineOpen = 2,
        LineShorted = 3,
        LineDisconnected = 4,
        LineNoResponse = 5,
        LineUnsupported = 6,
        LineUnknown = 7,
        LineNotReported = 8,
    };
    static const std::array<const char*, 9> UpholeLineStateNames;

    TUpholeModem();
    // The whole record in one section: the source's UpholeMutex is held
    // while its base part (under its Mutex) and its own fields are read.
    TUpholeModem(const TUpholeModem& source);
    TUpholeModem& operator=(const TUpholeModem&) = delete;
    ~TUpholeModem() = default;

    void Reset();
    void MarkUnsupported();
    void MarkNoResponse();
    bool IsLineOpen();
    bool IsLineDisconnected();
    bool IsUnsupported();

    std::int32_t GetLineState();
    void SetLineState(std::int32_t state);
    std::string GetModulation();
    void SetModulation(const std::string& modulation);

    std::string LineStateText();
    std::string GetModTypeText();
    // Line power in percent of the uphole voltage, without a unit.
    std::string LinePowerText(double downholeVoltage);

    bool bParseStatusLine(std::string_view line);

private:
    bool bReadLineState(std::string_view line);
    bool bReadModulation(std::string_view line);

    TUpholeModem(const TUpholeModem& source, const TMXLock& held);

    mutable TMutex UpholeMutex;
    std::int32_t LineState = LineNotReported;
    std::string Modulation;
};
