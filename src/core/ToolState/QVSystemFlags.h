#pragma once
// The tool's system flag word and what its bits mean. The word is active-low:
// a bit at 0 reports its condition; all bits set (-1) means nothing reported.
#include <cstdint>
#include <string>

#include "core/common/MXLock.h"

class TQVSystemFlags {
public:
    static constexpr std::uint32_t NothingReported = 0xFFFFFFFFu;
    static constexpr std::uint32_t FatalSet = 0x800F0DA1u;
    static constexpr std::uint32_t TransientSet = 0x0010A040u;

    TQVSystemFlags() = default;

    void Reset();
    void Set(std::uint32_t word);
    std::uint32_t Get();

    bool HasFatalFlags();
    bool HasTransientFlags();
    bool IsMotorStartupIssue();
    bool IsMotionSensorFailed();
    bool IsFlashCorrupted();
    bool IsHighPowerReset();

    // "0x" and the word as 8 upper-case hexadecimal digits.
    std::string GetWordText();
    // One "## text ##" line (CR LF) per fatal bit at 0, in bit order.
    std::string GetFatalFlagsText();
    // The texts of the transient bits at 0 (bits 6, 13, 15, 20).
    std::string GetTransientFlagsText();
    std::string GetFatalReportText();
    std::string GetTransientReportText();
    std::string GetTransientQuestionText();

private:
    bool IsBitClear(int bit);

    TMutex Mutex;
    std::uint32_t Word = NothingReported;
};
