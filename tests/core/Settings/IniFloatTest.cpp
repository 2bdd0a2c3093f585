/*
 * Checks that INI floats are stored with a dot whatever the regional separator, and that reading
 * takes either form and falls back to the given default.
 */
#include <gtest/gtest.h>

#include "platform/Regional.h"
#include "tests/core/Settings/TestIni.h"

TEST(IniFloat, WrittenWithADotAndReadWithEitherSeparator)
{
    qvp::TDecimalSeparatorOverride guard(',');
    TTestIni file("[S]\nComma=1,5\nDot=2.25\nText=abc\nBlank=\n");
    TIniFile& ini = file;
    EXPECT_EQ(ini.ReadFloat("S", "Comma", 0), 1.5);
    // Section and key names are matched without regard to case.
    EXPECT_EQ(ini.ReadFloat("s", "dot", 0), 2.25);
    EXPECT_EQ(ini.ReadFloat("S", "Text", 7.5), 7.5);
    EXPECT_EQ(ini.ReadFloat("S", "Blank", 7.5), 7.5);
    EXPECT_EQ(ini.ReadFloat("S", "Missing", -1), -1);

    ini.WriteFloat("S", "F", 12.5);
    ini.WriteFloat("S", "G", 30);
    // The sum is really 0.30000000000000004, so this shows that the writer uses fewer digits than
    // a double holds.
    ini.WriteFloat("S", "H", 0.1 + 0.2);
    EXPECT_EQ(ini.ReadString("S", "F", ""), "12.5");
    EXPECT_EQ(ini.ReadString("S", "G", ""), "30");
    EXPECT_EQ(ini.ReadString("S", "H", ""), "0.3");
    EXPECT_EQ(ini.ReadFloat("S", "F", 0), 12.5);
}
