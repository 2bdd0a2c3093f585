/*
 * Checks the uphole and downhole modem records: how stored values turn into display texts, how the
 * predicates on tool power and line state decide, and how copies behave. Tests set fields directly
 * through the setters, without parsing. A field that was not set shows as a dash, and several
 * texts also depend on a second field, such as the hardware number or the minimum voltage. The
 * last tests copy records, first in one thread and then while another thread is writing.
 */
#include <gtest/gtest.h>

#include "core/Lintrel/DownholeModem.h"
#include "core/Lintrel/UpholeModem.h"
#include "platform/Regional.h"
#include "tests/support/TornCopies.h"

namespace {

class ModemRecords : public ::testing::Test {
protected:
    qvp::TDecimalSeparatorOverride dot{'.'};
};

// Takes the base type, so it sets just what both kinds of modem share. These are the values that
// SummaryText prints; temperature and voltage stay unset.
void FillExample(TModem& m)
{
    m.SetFirmware(1.008);
    m.SetHardware(3.0);
    m.SetSerialNumber("W12-3456");
    m.Attenuation().Set(0, 5);
    m.SetNoise(12.3);
    m.SetUptime(1234);
    m.SetBootloadCode(0);
}

}  // namespace

TEST_F(ModemRecords, FreshUpholeRecordShowsDashesEverywhere)
{
    TUpholeModem up;
    EXPECT_EQ(up.TemperatureText(true), "-");
    EXPECT_EQ(up.FirmwareText(), "-");
    EXPECT_EQ(up.HardwareText(), "-");
    EXPECT_EQ(up.SerialNumberText(), "-");
    EXPECT_EQ(up.NoiseText(), "-");
    EXPECT_EQ(up.UptimeText(), "-");
    EXPECT_EQ(up.BootloadCodeText(), "-");
    EXPECT_EQ(up.LineStateText(), "-");
    EXPECT_EQ(up.GetModulation(), "");
    EXPECT_FALSE(up.IsStatusValid());
    // The fourth bracket holds two dashes because attenuation prints its mode and its level
    // separately.
    EXPECT_EQ(up.SummaryText(), "[-][-][-][- -][-][-][-]");
    TDownholeModem down;
    EXPECT_EQ(down.ToolPowerText(), "-");
    // This flag starts as true, unlike the fields that start unset.
    EXPECT_TRUE(down.GetModemPowersTool());
}

TEST_F(ModemRecords, SummaryOfTheExampleModem)
{
    TUpholeModem up;
    FillExample(up);
    EXPECT_EQ(up.SummaryText(), "[1.008][3.0][W12-3456][Auto 5][12.3 %][1234][0]");
}

TEST_F(ModemRecords, SummaryUsesTheRegionalSeparator)
{
    // Overrides the fixture's dot until the end of this test. The values are set as numbers, so
    // the separator matters just for the output.
    qvp::TDecimalSeparatorOverride comma(',');
    TUpholeModem up;
    FillExample(up);
    EXPECT_EQ(up.SummaryText(), "[1,008][3,0][W12-3456][Auto 5][12,3 %][1234][0]");
}

TEST_F(ModemRecords, TemperatureNoiseAndAttenuationTexts)
{
    TModem m;
    m.SetTemperature(25.0);
    // The hardware number decides whether a temperature is shown: 2.0 gives "N/A" although 25.0 is
    // stored, 2.1 shows it. With false the value is converted, 25 * 9 / 5 + 32 = 77.
    m.SetHardware(2.0);
    EXPECT_EQ(m.TemperatureText(true), "N/A");
    EXPECT_EQ(m.TemperatureText(false), "N/A");
    m.SetHardware(2.1);
    EXPECT_EQ(m.TemperatureText(true), "25.0");
    EXPECT_EQ(m.TemperatureText(false), "77.0");
    m.SetHardware(TModem::Unset + 0.000001);  // unset within the tolerance
    EXPECT_EQ(m.HardwareText(), "-");

    // Noise is rounded to one decimal and not held below 100, so 99.95 prints as "100.0 %".
    m.SetNoise(99.95);
    EXPECT_EQ(m.NoiseText(), "100.0 %");
    m.SetNoise(99.9);
    EXPECT_EQ(m.NoiseText(), "99.9 %");

    m.Attenuation().Set(1, 12);
    EXPECT_EQ(m.Attenuation().ModeText() + " " + m.Attenuation().LevelText(), "Manual 12");
    // Mode -1 means unset and hides the level too, even though 12 was passed. Mode 0 reads "Auto",
    // while 1 and also 7 read "Manual".
    m.Attenuation().Set(-1, 12);
    EXPECT_EQ(m.Attenuation().ModeText() + " " + m.Attenuation().LevelText(), "- -");
    m.Attenuation().Set(7, 3);
    EXPECT_EQ(m.Attenuation().ModeText(), "Manual");
}

TEST_F(ModemRecords, FirstRevisionIsExactAndBlocksToolPower)
{
    TDownholeModem down;
    down.MarkRev1();
    EXPECT_TRUE(down.IsRev1());
    EXPECT_EQ(down.FirmwareText(), "Rev 1.0");
    EXPECT_FALSE(down.SupportsToolPower());
    // IsRev1 follows the firmware value, so a later SetFirmware ends what MarkRev1 set.
    down.SetFirmware(989898.000001);
    EXPECT_FALSE(down.IsRev1());
}

TEST_F(ModemRecords, ToolPowerPredicatesTable)
{
    // Support starts above 1.006, which itself is still excluded. The modem should power the tool
    // when the firmware supports it and the flag is set, so 1.008 with the flag off gives true and
    // then false.
    struct Case {
        double firmware;
        bool modemPowers;
        bool supports;
        bool should;
    } const cases[] = {
        {1.006, true, false, false}, {1.0061, true, true, true}, {1.008, false, true, false},
        {TModem::Unset, true, true, true},  // unset counts as a new modem
    };
    for (const auto& c : cases) {
        TDownholeModem down;
        down.SetFirmware(c.firmware);
        down.SetModemPowersTool(c.modemPowers);
        EXPECT_EQ(down.SupportsToolPower(), c.supports) << c.firmware;
        EXPECT_EQ(down.ShouldModemPowerTool(), c.should) << c.firmware;
    }

    // The limit lies above 19.99 and at most at 26.4. An unset voltage must not raise the
    // low-level warning.
    struct Low {
        double voltage;
        bool low;
    } const lows[] = {{12.1, true}, {26.4, false}, {TModem::Unset, false}, {9898989.0, false}, {19.99, true}};
    for (const auto& c : lows) {
        TDownholeModem down;
        down.SetToolPowerVoltage(c.voltage);
        EXPECT_EQ(down.IsToolPowerLowLevel(), c.low) << c.voltage;
    }
}

TEST_F(ModemRecords, ToolPowerTextWaitsForTheMinimumVoltage)
{
    TDownholeModem down;
    down.SetToolPowered(true);
    // The tool is already marked as powered, but the text stays a dash until a minimum voltage is
    // known.
    EXPECT_EQ(down.ToolPowerText(), "-");
    down.SetMinimumVoltage(30.0);
    EXPECT_EQ(down.ToolPowerText(), "On");
    down.SetToolPowered(false);
    EXPECT_EQ(down.ToolPowerText(), "Off");
}

TEST_F(ModemRecords, ResetGivesBackModemPowersTool)
{
    TDownholeModem down;
    // Set to false first, because a new record already has true and the test would otherwise prove
    // nothing.
    down.SetModemPowersTool(false);
    down.Reset();
    EXPECT_TRUE(down.GetModemPowersTool());
}

TEST_F(ModemRecords, LineStateTextTable)
{
    TUpholeModem up;
    // The index is the state number. State 8 prints the dash that a new record shows, and numbers
    // outside 0 to 8 on either side fall back to "UNKNOWN".
    const char* names[] = {"UNDEFINED", "LIVE", "OPEN", "SHORTED", "DISCONNECTED",
                           "NO RESPONSE", "UNSUPPORTED", "UNKNOWN", "-"};
    for (int i = 0; i < 9; ++i) {
        up.SetLineState(i);
        EXPECT_EQ(up.LineStateText(), names[i]);
    }
    up.SetLineState(9);
    EXPECT_EQ(up.LineStateText(), "UNKNOWN");
    up.SetLineState(-1);
    EXPECT_EQ(up.LineStateText(), "UNKNOWN");
    up.SetLineState(2);
    EXPECT_TRUE(up.IsLineOpen());
    up.SetLineState(4);
    EXPECT_TRUE(up.IsLineDisconnected());
    up.MarkUnsupported();
    EXPECT_TRUE(up.IsUnsupported());
    up.MarkNoResponse();
    EXPECT_EQ(up.LineStateText(), "NO RESPONSE");
}

TEST_F(ModemRecords, LinePowerTable)
{
    // The downhole voltage is shown as a percentage of the uphole one: 36 / 48 = 75.0. Results are
    // held between 0.0 and 99.9, so 60 / 48 gives 99.9 and -5 gives 0.0. An uphole voltage of 0
    // also gives 99.9 instead of a division by zero. With hardware 2 the downhole value is printed
    // as it is, 36.0, and an unset voltage on either side gives a dash.
    struct Case {
        double upVoltage;
        double upHardware;
        double downVoltage;
        const char* want;
    } const cases[] = {
        {48, 3, 36, "75.0"},
        {48, 2, 36, "36.0"},
        {48, 3, 60, "99.9"},
        {48, 3, -5, "0.0"},
        {0, 3, 36, "99.9"},
        {TModem::Unset, 3, 36, "-"},
        {48, 3, TModem::Unset, "-"},
    };
    for (const auto& c : cases) {
        TUpholeModem up;
        up.SetVoltage(c.upVoltage);
        up.SetHardware(c.upHardware);
        EXPECT_EQ(up.LinePowerText(c.downVoltage), c.want) << c.upVoltage << " " << c.downVoltage;
    }
}

TEST_F(ModemRecords, CopiesAreIndependentBothWays)
{
    TUpholeModem up;
    FillExample(up);
    up.SetBootloadCode(7);
    up.SetModulation("FSK");
    up.SetLineState(1);
    up.SetStatusValid(true);
    TUpholeModem copy(up);
    up.Reset();
    EXPECT_EQ(copy.SummaryText(), "[1.008][3.0][W12-3456][Auto 5][12.3 %][1234][7]");
    EXPECT_EQ(copy.GetModulation(), "FSK");
    EXPECT_EQ(copy.LineStateText(), "LIVE");
    EXPECT_TRUE(copy.IsStatusValid());
    // The other direction: the source was reset to mode -1 and must stay there, which fails if
    // both records share one attenuation object.
    copy.Attenuation().Set(1, 9);
    EXPECT_EQ(up.Attenuation().GetMode(), -1);

    TDownholeModem down;
    // Needed for the text check below, since "On" appears just when a minimum voltage is set.
    down.SetMinimumVoltage(30);
    down.SetToolPowered(true);
    down.SetModemPowersTool(false);
    down.SetToolPowerVoltage(12.1);
    TDownholeModem downCopy(down);
    down.Reset();
    EXPECT_EQ(downCopy.ToolPowerText(), "On");
    EXPECT_FALSE(downCopy.GetModemPowersTool());
    EXPECT_TRUE(downCopy.IsToolPowerLowLevel());
}

// A copy is one state of its source: its own fields, its base part and the
// attenuation are read in one section, while the status reader fills the
// record from another thread (own field, base field, attenuation, own field).
TEST_F(ModemRecords, CopiesUnderConcurrentWritesAreWhole)
{
    constexpr int Copies = 20000;
    TUpholeModem up;
    // Each pair holds a setter and a check that tells whether its value has arrived. Own fields
    // come first and last, with the base field and attenuation between them, so a copy that reads
    // these parts in separate sections can catch a mixed state.
    const auto upCount = CountTornFillCopies<TUpholeModem>(
        up, [](TUpholeModem& m) { m.Reset(); },
        {
            {[](TUpholeModem& m) { m.SetLineState(TUpholeModem::LineLive); },
             [](TUpholeModem& m) { return m.GetLineState() == TUpholeModem::LineLive; }},
            {[](TUpholeModem& m) { m.SetTemperature(40.0); },
             [](TUpholeModem& m) { return !TModem::IsUnset(m.GetTemperature()); }},
            {[](TUpholeModem& m) { m.Attenuation().Set(0, 5); },
             [](TUpholeModem& m) { return m.Attenuation().GetMode() == 0; }},
            {[](TUpholeModem& m) { m.SetModulation("FSK"); },
             [](TUpholeModem& m) { return m.GetModulation() == "FSK"; }},
        },
        Copies);
    // Without this check, a run that made no copies would pass with zero torn ones.
    EXPECT_GT(upCount.Copies, 0);
    EXPECT_EQ(upCount.Torn, 0) << "of " << upCount.Copies;

    // The downhole record has its own fields to copy, so it gets the same order: own, base,
    // attenuation, own.
    TDownholeModem down;
    const auto downCount = CountTornFillCopies<TDownholeModem>(
        down, [](TDownholeModem& m) { m.Reset(); },
        {
            {[](TDownholeModem& m) { m.SetMinimumVoltage(30.0); },
             [](TDownholeModem& m) { return !TModem::IsUnset(m.GetMinimumVoltage()); }},
            {[](TDownholeModem& m) { m.SetVoltage(48.0); },
             [](TDownholeModem& m) { return !TModem::IsUnset(m.GetVoltage()); }},
            {[](TDownholeModem& m) { m.Attenuation().Set(1, 9); },
             [](TDownholeModem& m) { return m.Attenuation().GetMode() == 1; }},
            {[](TDownholeModem& m) { m.SetToolPowered(true); }, [](TDownholeModem& m) { return m.IsToolPowerOn(); }},
        },
        Copies);
    EXPECT_GT(downCount.Copies, 0);
    EXPECT_EQ(downCount.Torn, 0) << "of " << downCount.Copies;
}
