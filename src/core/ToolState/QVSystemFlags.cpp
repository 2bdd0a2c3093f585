/*
 * Holds the tool's flag word and turns its cleared bits into yes/no answers and message texts. The
 * queries compare the word with the fatal and transient masks or test single bits, and the report
 * methods build on them, adding a heading and the word in hexadecimal. The report methods hold
 * Mutex while calling methods that lock it again, so that the listed flags and the error code come
 * from the same word; this needs a re-entrant mutex.
 */
#include "core/ToolState/QVSystemFlags.h"

#include <array>

#include <fmt/format.h>

namespace {

struct TFlagText {
    int Bit;
    const char* Text;
};

// Bits 5 and 16 report the same failure from two firmware generations; the
// two spellings are the tool's own.
constexpr std::array<TFlagText, 11> FatalTexts{{
    {0, "Clock crystal failure."},
    {5, "Data memory failure."},
    {7, "Accelerometer communication failure."},
    {8, "Rate gyro communication failure."},
    {10, "Tool may have suffered water ingress."},
    {11, "Tool temperature has exceeded maximum."},
    {16, "Data Memory Failure."},
    {17, "ZD Gyro Communication Failure."},
    {18, "State backup battery may be exhausted."},
    {19, "Real-time clock problem."},
    {31, "Firmware fault."},
}};

constexpr const char* MotorStartupText =
    "## Motor startup issue. May have been caused by low batteries in the past. ##\r\n"
    "    - FIX: Change batteries.\r\n";
constexpr const char* MotionSensorText =
    "## Motion detection sensor has failed. May have been caused by temporary sensor error. ##\r\n";
constexpr const char* FlashText =
    "## Possible FLASH memory corruption. Tool may not be fully operational. Please contact customer support. ##\r\n";
constexpr const char* HighPowerText =
    "## Tool reset on high-power demand. May have been caused by low batteries in the past. ##\r\n"
    "   - FIX: Change batteries.\r\n"
    "   - FIX: Check power connections.\r\n";

constexpr const char* TransientHeading = "WARNING - Possibly Fatal System Flag Has Been Set:\r\n\r\n";

}  // namespace

void TQVSystemFlags::Reset()
{
    WriteLocked(Mutex, Word, NothingReported);
}

void TQVSystemFlags::Set(std::uint32_t word)
{
    WriteLocked(Mutex, Word, word);
}

std::uint32_t TQVSystemFlags::Get()
{
    return ReadLocked(Mutex, Word);
}

bool TQVSystemFlags::HasFatalFlags()
{
    TMXLock lock(Mutex);
    // True as soon as one masked bit is 0. With only bit 5 cleared the word is 0xFFFFFFDF, and the
    // masked result 0x800F0D81 differs from 0x800F0DA1.
    return (Word & FatalSet) != FatalSet;
}

bool TQVSystemFlags::HasTransientFlags()
{
    TMXLock lock(Mutex);
    return (Word & TransientSet) != TransientSet;
}

bool TQVSystemFlags::IsBitClear(int bit)
{
    TMXLock lock(Mutex);
    // The unsigned 1 keeps the shift valid for bit 31; `bit` must be 0 to 31.
    return (Word & (1u << bit)) == 0;
}

bool TQVSystemFlags::IsMotorStartupIssue() { return IsBitClear(6); }
bool TQVSystemFlags::IsMotionSensorFailed() { return IsBitClear(13); }
bool TQVSystemFlags::IsFlashCorrupted() { return IsBitClear(15); }
bool TQVSystemFlags::IsHighPowerReset() { return IsBitClear(20); }

std::string TQVSystemFlags::GetWordText()
{
    return fmt::format("0x{:08X}", Get());
}

std::string TQVSystemFlags::GetFatalFlagsText()
{
    TMXLock lock(Mutex);
    std::string text;
    for (const TFlagText& flag : FatalTexts)
        if (IsBitClear(flag.Bit)) text += std::string("## ") + flag.Text + " ##\r\n";
    return text;
}

std::string TQVSystemFlags::GetTransientFlagsText()
{
    TMXLock lock(Mutex);
    if (!HasTransientFlags()) return {};
    std::string text;
    // These four bits are the ones in TransientSet, so a bit added to the mask needs a test and a
    // text here.
    if (IsMotorStartupIssue()) text += MotorStartupText;
    if (IsMotionSensorFailed()) text += MotionSensorText;
    if (IsFlashCorrupted()) text += FlashText;
    if (IsHighPowerReset()) text += HighPowerText;
    return text;
}

std::string TQVSystemFlags::GetFatalReportText()
{
    TMXLock lock(Mutex);
    if (!HasFatalFlags()) return {};
    return "ERROR - Fatal System Flags Have Been Set:\r\n\r\n" + GetFatalFlagsText() +
           "\r\nTool May Not Be Fully Operational. Please Contact Customer Support.\r\n\r\nError Code: {" +
           GetWordText() + "}\r\n";
}

// Unlike GetFatalReportText, this does not return empty when no flag is reported: heading and
// error code are still there, so ask HasTransientFlags first.
std::string TQVSystemFlags::GetTransientReportText()
{
    TMXLock lock(Mutex);
    return TransientHeading + GetTransientFlagsText() + "\r\n\r\nError Code: {" + GetWordText() + "}\r\n";
}

std::string TQVSystemFlags::GetTransientQuestionText()
{
    TMXLock lock(Mutex);
    return TransientHeading + GetTransientFlagsText() +
           "\r\nClick 'Yes' to clear flag(s). If this message appears repeatedly after clearing the flag, please "
           "contact Customer Support.\r\n\r\nError Code: {" +
           GetWordText() + "}\r\n";
}
