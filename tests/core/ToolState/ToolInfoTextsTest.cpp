// The tool record's values, sentinels and the texts shown for them.
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "core/ToolState/QVDigest.h"
#include "core/ToolState/QVSystemInfo.h"
#include "core/ToolState/QVToolInfo.h"
#include "platform/Regional.h"

namespace {

// Checks how a tool record turns the numbers given to SetDigest and SetSystemInfo into display
// texts and yes-or-no answers. The fixture gives each test a new record and pins the decimal
// separator to a point, so the expected texts do not depend on the machine's regional settings.
// The number 99999 stands for a value not received. The later tests build their own records or
// call IsKnown directly, to find how near a value may come to 99999, where the memory, voltage and
// temperature limits lie, and which missing values make the record invalid.
struct ToolInfoTexts : ::testing::Test {
    qvp::TDecimalSeparatorOverride dot{'.'};
    TQVToolInfo info;
};

}  // namespace

TEST_F(ToolInfoTexts, FreshRecordShowsEveryValueAsUnset)
{
    EXPECT_TRUE(info.IsIdle());
    EXPECT_FALSE(info.HasLastStation());
    EXPECT_EQ(info.GetSerialNumberText(), "-");
    EXPECT_EQ(info.GetVersionText(), "-");
    EXPECT_EQ(info.GetRevisionText(), "-");
    // Memory use is the exception among the unset texts: it is empty, not "-", and the
    // clear-memory question puts that empty text before its percent sign.
    EXPECT_EQ(info.GetMemoryUsageText(), "");
    EXPECT_EQ(info.GetCalibrationChecksumText(), "FFFFFFFF");
    EXPECT_EQ(info.GetSystemFlagsText(), "0xFFFFFFFF");
    EXPECT_EQ(info.GetIdentityText(), "- / - / - / 0xFFFFFFFF");
    EXPECT_EQ(info.GetToolTimeOffset(), 0);
    EXPECT_EQ(info.GetSystemVoltageText(2), "-");
    EXPECT_EQ(info.GetToolCurrentText(0), "-");
    EXPECT_EQ(info.GetTemperatureText(false, 1), "-");
    EXPECT_EQ(info.GetSystemInfoText(), "- / - / - // - // - C");
    EXPECT_FALSE(info.IsInfoValid());
    EXPECT_FALSE(info.HasFatalFlags());
    EXPECT_FALSE(info.HasTransientFlags());
    EXPECT_FALSE(info.IsMemoryFull());
    EXPECT_FALSE(info.IsLowVoltage());
    EXPECT_FALSE(info.IsOverTemperature());
    EXPECT_EQ(info.Digest().GetCalibrationChecksum(), 0xFFFFFFFFu);
}

TEST_F(ToolInfoTexts, ReceivedValuesAreShownWithTheirDecimalsAndUnits)
{
    // The version is shown with three decimals, the revision and the memory use with one, so 42.26
    // becomes 42.3. In 0xFFFFFFFE only bit 0 is cleared, and a cleared bit is a raised flag.
    info.SetDigest("QV123456", 2.105, 3, 42.26, 0x12AB34CD, 0xFFFFFFFE, -17);
    info.SetSystemInfo(12.346, 24.0, 11.96, 150.5, 20.0);
    EXPECT_EQ(info.GetIdentityText(), "QV123456 / 2.105 / 3.0 / 0xFFFFFFFE");
    EXPECT_EQ(info.GetMemoryUsageText(), "42.3");
    EXPECT_EQ(info.GetCalibrationChecksumText(), "12AB34CD");
    EXPECT_EQ(info.GetToolTimeOffset(), -17);
    // The argument is the number of decimals: 12.346 gives 12.35 with two, while the summary line
    // below uses one and gives 12.3.
    EXPECT_EQ(info.GetSystemVoltageText(2), "12.35 V");
    EXPECT_EQ(info.GetExternalVoltageText(0), "24 V");
    EXPECT_EQ(info.GetBatteryVoltageText(3), "11.960 V");
    EXPECT_EQ(info.GetToolCurrentText(1), "150.5 mA");
    EXPECT_EQ(info.GetTemperatureText(true, 1), "20.0");
    // False asks for Fahrenheit: 20 * 9 / 5 + 32 = 68.
    EXPECT_EQ(info.GetTemperatureText(false, 1), "68.0");
    EXPECT_EQ(info.GetSystemInfoText(), "12.3 V / 24.0 V / 12.0 V // 150.5 mA // 20.0 C");
    EXPECT_TRUE(info.IsInfoValid());
    EXPECT_TRUE(info.HasFatalFlags());  // bit 0, clock crystal
    EXPECT_FALSE(info.HasTransientFlags());

    info.Reset();
    EXPECT_EQ(info.GetIdentityText(), "- / - / - / 0xFFFFFFFF");
    EXPECT_EQ(info.GetSystemInfoText(), "- / - / - // - // - C");
}

TEST_F(ToolInfoTexts, NumbersFollowTheRegionalSeparator)
{
    // This override takes over from the fixture's point until the test ends.
    qvp::TDecimalSeparatorOverride comma{','};
    info.SetDigest("A", 1.5, 2, 10, 1, 0xFFFFFFFF, 0);
    info.SetSystemInfo(9.25, 1, 1, 1, -3.5);
    EXPECT_EQ(info.GetVersionText(), "1,500");
    EXPECT_EQ(info.GetSystemVoltageText(2), "9,25 V");
    EXPECT_EQ(info.GetTemperatureText(true, 1), "-3,5");
}

TEST_F(ToolInfoTexts, ARealChecksumEqualToTheUnsetValueIsStillShownAsANumber)
{
    // 99999 is 0x1869F, padded to eight digits. Whether a checksum is known must be held apart
    // from its value, or this one would be taken for unset.
    info.SetDigest("QV1", 1, 1, 1, 99999, 0xFFFFFFFF, 0);
    EXPECT_TRUE(info.Digest().HasCalibrationChecksum());
    EXPECT_EQ(info.Digest().GetCalibrationChecksum(), 99999u);
    EXPECT_EQ(info.GetCalibrationChecksumText(), "0001869F");
    EXPECT_TRUE(info.Digest().IsComplete());
    info.Reset();
    EXPECT_FALSE(info.Digest().HasCalibrationChecksum());
    EXPECT_EQ(info.GetCalibrationChecksumText(), "FFFFFFFF");
}

TEST(ToolInfoSentinels, DigestAndSystemInformationTellUnsetApartWithTheirOwnTolerance)
{
    struct Case {
        double value;
        bool digestKnown;
        bool systemInfoKnown;
    };
    // The digest accepts only a tiny relative difference as unset: 5e-13 is still unset, 1e-11 is
    // already a value. The system information uses a wide absolute band: 0.05 and 0.09 away are
    // unset, 0.2 away is a value. NaN also differs: a value to the digest, unset to the system
    // information.
    const Case cases[] = {
        {99999.0, false, false},
        {99999.0 * (1 + 5e-13), false, false},
        {99999.0 * (1 + 1e-11), true, false},
        {99998.95, true, false},
        {99999.09, true, false},
        {99998.8, true, true},
        {99999.2, true, true},
        {0.0, true, true},
        {-99999.0, true, true},
        {std::numeric_limits<double>::quiet_NaN(), true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TQVDigest::IsKnown(c.value), c.digestKnown) << c.value;
        EXPECT_EQ(TQVSystemInfo::IsKnown(c.value), c.systemInfoKnown) << c.value;
    }
}

TEST(ToolInfoLimits, MemoryVoltageAndTemperatureLimits)
{
    struct Case {
        double memory;
        bool full;
    };
    // The limit of 80 belongs to full. The unset 99999 lies far above it and must not count as
    // full.
    for (const Case c : {Case{79.99, false}, Case{80.0, true}, Case{100.0, true}, Case{99999.0, false}}) {
        TQVToolInfo info;
        info.SetDigest("S", 1, 1, c.memory, 0, 0xFFFFFFFF, 0);
        EXPECT_EQ(info.IsMemoryFull(), c.full) << c.memory;
    }
    struct Limit {
        double value;
        bool low;
        bool hot;
    };
    // One number serves as both system voltage and temperature. Both limits are strict: 8.0 is not
    // yet low and 65.0 not yet hot, and the unset value raises neither.
    for (const Limit c : {Limit{99999.0, false, false}, Limit{8.0, false, false}, Limit{7.99, true, false},
                          Limit{65.0, false, false}, Limit{65.01, false, true}, Limit{-10, true, false}}) {
        TQVToolInfo info;
        info.SetSystemInfo(c.value, 0, 0, 0, c.value);
        EXPECT_EQ(info.IsLowVoltage(), c.low) << c.value;
        EXPECT_EQ(info.IsOverTemperature(), c.hot) << c.value;
    }
}

TEST(ToolInfoCompleteness, EveryValueIsNeededForValidInfo)
{
    TQVToolInfo info;
    // The system information is complete from the start, so the first two failures can come only
    // from the digest. The last step keeps the good digest and spoils the battery voltage instead.
    info.SetSystemInfo(12, 12, 12, 100, 20);
    info.SetDigest("", 1, 1, 1, 1, 0xFFFFFFFF, 0);
    EXPECT_FALSE(info.IsInfoValid()) << "no serial number";
    info.SetDigest("S", 1, 99999, 1, 1, 0xFFFFFFFF, 0);
    EXPECT_FALSE(info.IsInfoValid()) << "revision unset";
    info.SetDigest("S", 1, 1, 1, 1, 0xFFFFFFFF, 0);
    EXPECT_TRUE(info.IsInfoValid());
    info.SetSystemInfo(12, 12, 99999, 100, 20);
    EXPECT_FALSE(info.IsInfoValid()) << "battery unset";
}
