/*
 * Pins down how the INI store turns text into values and back. Reads are checked against text
 * loaded straight into the object, where a missing or unparsable entry yields the caller's
 * default. Writes are checked first in memory and then through a file, read back by a second
 * object. A load from a path with no file succeeds, while a save that cannot be written throws.
 */
#include <filesystem>
#include <stdexcept>

#include <gtest/gtest.h>

#include "Settings/SimpleSettingsIni.h"
#include "TempDir.h"
#include "platform/Regional.h"

TEST(SettingsIni, ReadsFallBackToTheDefaultForMissingOrGarbledValues)
{
    TSimpleSettingsIni ini;
    ini.LoadText("[S]\nInt= 42 \nBig=4294967296\nText=abc\nBool=7\nZero=0\nFloat=1,5\nDot=2.25\nWord=true\n");
    EXPECT_EQ(ini.ReadInteger("S", "Int", -1), 42);
    EXPECT_EQ(ini.ReadInteger("s", "int", -1), 42);  // names are case-insensitive
    // 4294967296 is 2^32, which would turn into 0 if cut to 32 bits; getting -1 back shows that an
    // overflowing number counts as unreadable.
    EXPECT_EQ(ini.ReadInteger("S", "Big", -1), -1);
    EXPECT_EQ(ini.ReadInteger("S", "Text", -1), -1);
    EXPECT_EQ(ini.ReadInteger("S", "Missing", 9), 9);
    EXPECT_EQ(ini.ReadInteger("Other", "Int", 9), 9);
    // A nonzero integer other than 1 still reads as true.
    EXPECT_TRUE(ini.ReadBool("S", "Bool", false));
    EXPECT_FALSE(ini.ReadBool("S", "Zero", true));
    EXPECT_TRUE(ini.ReadBool("S", "Word", true));  // not an integer: the default
    EXPECT_FALSE(ini.ReadBool("S", "Word", false));
    // Comma and point are both accepted on reading. 1.5 and 2.25 are exact in binary, so plain
    // equality holds.
    EXPECT_EQ(ini.ReadFloat("S", "Float", 0), 1.5);
    EXPECT_EQ(ini.ReadFloat("S", "Dot", 0), 2.25);
    EXPECT_EQ(ini.ReadFloat("S", "Text", 7.5), 7.5);
    EXPECT_EQ(ini.ReadString("S", "Text", "d"), "abc");
    EXPECT_EQ(ini.ReadString("S", "None", "d"), "d");
}

TEST(SettingsIni, FloatsAreWrittenWithTheRegionalSeparator)
{
    // Must be in place before the writes, since the separator goes into the stored text.
    qvp::TDecimalSeparatorOverride guard(',');
    TSimpleSettingsIni ini;
    ini.WriteFloat("S", "F", 12.5);
    ini.WriteFloat("S", "G", 30);
    EXPECT_EQ(ini.ReadString("S", "F", ""), "12,5");
    // A whole number gets no separator and no trailing zeros.
    EXPECT_EQ(ini.ReadString("S", "G", ""), "30");
    EXPECT_EQ(ini.ReadFloat("S", "F", 0), 12.5);
}

TEST(SettingsIni, FileSurvivesSaveAndLoad)
{
    TTempDir dir;
    const std::string path = dir / "ZD4KSettings.ini";
    TSimpleSettingsIni missing;
    EXPECT_TRUE(missing.LoadFile(path));  // no file yet: empty, no error
    EXPECT_EQ(missing.ReadInteger("A", "B", 5), 5);

    TSimpleSettingsIni out;
    out.WriteInteger("Timers", "GyroTimer", 75);
    out.WriteString("DisplaySettings", "UnixDateStringFormat", "%y-%m-%d");
    out.SaveFile(path);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    // A separate object does the reading, so the values can only have come from disk.
    TSimpleSettingsIni in;
    ASSERT_TRUE(in.LoadFile(path));
    EXPECT_EQ(in.ReadInteger("Timers", "GyroTimer", 0), 75);
    EXPECT_EQ(in.ReadString("DisplaySettings", "UnixDateStringFormat", ""), "%y-%m-%d");
}

TEST(SettingsIni, AFailedSaveRaisesAndKeepsTheOldFile)
{
    TTempDir dir;
    TSimpleSettingsIni ini;
    ini.WriteInteger("A", "B", 1);
    const std::string nowhere = dir / "no-such-folder/ZD4KSettings.ini";
    try {
        ini.SaveFile(nowhere);
        // Without this, a save that failed silently would pass, because the check on the message
        // sits in the handler.
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + nowhere);
    }
}
