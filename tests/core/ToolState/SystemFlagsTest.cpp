// The system flag word: which bits are fatal or transient, and the exact
// texts the operator reads about them.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "core/ToolState/QVSystemFlags.h"

namespace {

// Builds a word in which the listed flags are set, a set flag being a 0 bit: {0} gives 0xFFFFFFFE.
// Bits must lie in 0 to 31, and the unsigned 1u keeps the shift to bit 31 well defined.
std::uint32_t WithBitsClear(std::initializer_list<int> bits)
{
    std::uint32_t word = 0xFFFFFFFFu;
    for (int bit : bits) word &= ~(1u << bit);
    return word;
}

// The lines stand in ascending bit order, from bit 0 to bit 31. The data memory line occurs twice,
// for bits 5 and 16, and the two differ only in their capitals, so they must not be merged or
// evened out.
const std::string AllFatalLines =
    "## Clock crystal failure. ##\r\n"
    "## Data memory failure. ##\r\n"
    "## Accelerometer communication failure. ##\r\n"
    "## Rate gyro communication failure. ##\r\n"
    "## Tool may have suffered water ingress. ##\r\n"
    "## Tool temperature has exceeded maximum. ##\r\n"
    "## Data Memory Failure. ##\r\n"
    "## ZD Gyro Communication Failure. ##\r\n"
    "## State backup battery may be exhausted. ##\r\n"
    "## Real-time clock problem. ##\r\n"
    "## Firmware fault. ##\r\n";

// Ascending bit order again: 6, 13, 15, 20. A transient flag may bring further FIX lines, indented
// by four spaces for bit 6 and by three for bit 20. The texts are compared exactly, so this
// spacing counts.
const std::string AllTransientTexts =
    "## Motor startup issue. May have been caused by low batteries in the past. ##\r\n"
    "    - FIX: Change batteries.\r\n"
    "## Motion detection sensor has failed. May have been caused by temporary sensor error. ##\r\n"
    "## Possible FLASH memory corruption. Tool may not be fully operational. Please contact customer support. ##\r\n"
    "## Tool reset on high-power demand. May have been caused by low batteries in the past. ##\r\n"
    "   - FIX: Change batteries.\r\n"
    "   - FIX: Check power connections.\r\n";

}  // namespace

TEST(SystemFlags, EachBitBelongsToItsSetAndOnlyThoseBitsCount)
{
    struct Case {
        int bit;
        bool fatal;
        bool transient;
        const char* line;  // the fatal line or the start of the transient text
    };
    // The eleven fatal bits come first, then the four transient ones, then four samples that
    // belong to neither set and must yield no text. A bit that moves to the other set has to
    // change both its columns and its line.
    const Case cases[] = {
        {0, true, false, "## Clock crystal failure. ##\r\n"},
        {5, true, false, "## Data memory failure. ##\r\n"},
        {7, true, false, "## Accelerometer communication failure. ##\r\n"},
        {8, true, false, "## Rate gyro communication failure. ##\r\n"},
        {10, true, false, "## Tool may have suffered water ingress. ##\r\n"},
        {11, true, false, "## Tool temperature has exceeded maximum. ##\r\n"},
        {16, true, false, "## Data Memory Failure. ##\r\n"},
        {17, true, false, "## ZD Gyro Communication Failure. ##\r\n"},
        {18, true, false, "## State backup battery may be exhausted. ##\r\n"},
        {19, true, false, "## Real-time clock problem. ##\r\n"},
        {31, true, false, "## Firmware fault. ##\r\n"},
        {6, false, true, "## Motor startup issue."},
        {13, false, true, "## Motion detection sensor has failed."},
        {15, false, true, "## Possible FLASH memory corruption."},
        {20, false, true, "## Tool reset on high-power demand."},
        {1, false, false, ""},
        {3, false, false, ""},
        {12, false, false, ""},
        {30, false, false, ""},
    };
    for (const Case& c : cases) {
        // A new object for each case, so no bit from the case before can still be set.
        TQVSystemFlags flags;
        flags.Set(WithBitsClear({c.bit}));
        EXPECT_EQ(flags.HasFatalFlags(), c.fatal) << "bit " << c.bit;
        EXPECT_EQ(flags.HasTransientFlags(), c.transient) << "bit " << c.bit;
        // A fatal flag has a single line, so the whole text is compared.
        if (c.fatal) EXPECT_EQ(flags.GetFatalFlagsText(), c.line) << "bit " << c.bit;
        else EXPECT_EQ(flags.GetFatalFlagsText(), "") << "bit " << c.bit;
        // A transient text can run over several lines, so only its start is checked here; the full
        // texts are compared in the tests below.
        if (c.transient) EXPECT_EQ(flags.GetTransientFlagsText().rfind(c.line, 0), 0u) << "bit " << c.bit;
        else EXPECT_EQ(flags.GetTransientFlagsText(), "") << "bit " << c.bit;
        // Asked in each case, also for the fatal and unassigned bits, so a query that reacts to a
        // bit other than its own is noticed.
        EXPECT_EQ(flags.IsMotorStartupIssue(), c.bit == 6);
        EXPECT_EQ(flags.IsMotionSensorFailed(), c.bit == 13);
        EXPECT_EQ(flags.IsFlashCorrupted(), c.bit == 15);
        EXPECT_EQ(flags.IsHighPowerReset(), c.bit == 20);
    }
}

TEST(SystemFlags, NothingReportedHasNoFlagsButTheReportsStillCarryTheWord)
{
    TQVSystemFlags flags;  // as constructed: nothing reported
    // The word starts with all bits at 1, which means no flags. Starting from 0 would report all
    // of them before a tool had said anything.
    EXPECT_EQ(flags.Get(), 0xFFFFFFFFu);
    EXPECT_FALSE(flags.HasFatalFlags());
    EXPECT_FALSE(flags.HasTransientFlags());
    EXPECT_EQ(flags.GetWordText(), "0xFFFFFFFF");
    EXPECT_EQ(flags.GetFatalFlagsText(), "");
    EXPECT_EQ(flags.GetTransientFlagsText(), "");
    // The two reports differ when no flags are set: the fatal one is empty, while the transient
    // one still has its heading and error code. An empty report text therefore cannot stand in for
    // HasTransientFlags.
    EXPECT_EQ(flags.GetFatalReportText(), "");
    EXPECT_EQ(flags.GetTransientReportText(),
              "WARNING - Possibly Fatal System Flag Has Been Set:\r\n\r\n\r\n\r\nError Code: {0xFFFFFFFF}\r\n");
}

TEST(SystemFlags, WordZeroListsEveryFlagInOrderInTheComposedTexts)
{
    TQVSystemFlags flags;
    // Each of the 32 bits is clear, including those that belong to neither set, and these must add
    // nothing to the texts.
    flags.Set(0);
    // The word is padded to eight digits, so zero does not shrink to "0x0".
    EXPECT_EQ(flags.GetWordText(), "0x00000000");
    EXPECT_EQ(flags.GetFatalFlagsText(), AllFatalLines);
    EXPECT_EQ(flags.GetTransientFlagsText(), AllTransientTexts);
    // The fatal report is a heading, the flag lines, a fixed notice and the error code in braces.
    EXPECT_EQ(flags.GetFatalReportText(),
              "ERROR - Fatal System Flags Have Been Set:\r\n\r\n" + AllFatalLines +
                  "\r\nTool May Not Be Fully Operational. Please Contact Customer Support.\r\n\r\n"
                  "Error Code: {0x00000000}\r\n");
    EXPECT_EQ(flags.GetTransientReportText(), "WARNING - Possibly Fatal System Flag Has Been Set:\r\n\r\n" +
                                                  AllTransientTexts + "\r\n\r\nError Code: {0x00000000}\r\n");
    // The question starts like the transient report but goes on with the instruction for the Yes
    // button, placed before the error code.
    EXPECT_EQ(flags.GetTransientQuestionText(),
              "WARNING - Possibly Fatal System Flag Has Been Set:\r\n\r\n" + AllTransientTexts +
                  "\r\nClick 'Yes' to clear flag(s). If this message appears repeatedly after clearing the flag, "
                  "please contact Customer Support.\r\n\r\nError Code: {0x00000000}\r\n");
}

TEST(SystemFlags, WordTextIsUpperCaseHexOfTheWholeWord)
{
    TQVSystemFlags flags;
    // Derived from 0xFFFFFFFF by clearing 0x00000040, 0x00008000 and 0x00100000, the masks of bits
    // 6, 15 and 20. The letters in the result also show that the hex digits are upper case.
    flags.Set(0xFFEF7FBFu);
    EXPECT_EQ(flags.GetWordText(), "0xFFEF7FBF");
    // Bits 6, 15 and 20 clear: their texts, in that order, and nothing else.
    EXPECT_EQ(flags.GetTransientFlagsText(),
              "## Motor startup issue. May have been caused by low batteries in the past. ##\r\n"
              "    - FIX: Change batteries.\r\n"
              "## Possible FLASH memory corruption. Tool may not be fully operational. Please contact customer "
              "support. ##\r\n"
              "## Tool reset on high-power demand. May have been caused by low batteries in the past. ##\r\n"
              "   - FIX: Change batteries.\r\n"
              "   - FIX: Check power connections.\r\n");
    // Reset goes back to the word of a newly constructed object, so the flags set above are gone.
    flags.Reset();
    EXPECT_EQ(flags.GetWordText(), "0xFFFFFFFF");
}
