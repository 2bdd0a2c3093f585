/*
 * Feeds tab-separated status lines of the uphole and downhole modems to a TModemState and checks
 * what it then reports. Uphole and Downhole build complete sample listings, and FeedListing plays
 * them in line by line until the state says a listing has ended. The other tests parse single
 * lines or set fields directly, to pin down which values are taken, which are refused and which
 * reach both modem records. Parsing adds to what the state already holds, so the table tests build
 * a new state for each case.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Lintrel/ModemState.h"
#include "core/Lintrel/Rev1Modem.h"
#include "platform/Regional.h"

namespace {

// Fixture for all the tests here. The expected texts are written with a point, such as "23.5", so
// the separator is fixed for the whole life of each test.
class ModemState : public ::testing::Test {
protected:
    qvp::TDecimalSeparatorOverride dot{'.'};
};

// Reads one listing as the modem dialogue does: lines until one ends the
// listing or the lines run out; a listing of more than four lines is valid.
int FeedListing(TModemState& state, const std::vector<std::string>& lines, bool& rev1)
{
    int n = 0;
    // Cleared on each call, so one flag can serve for two listings in turn.
    rev1 = false;
    for (const auto& line : lines) {
        try {
            state.bParseStatusLine(line);
        } catch (const ERev1Modem&) {
            // Returns before the count goes up: the line that throws is not counted.
            rev1 = true;
            return n;
        }
        // Counted before the end test, so the line that ends the listing is included in the
        // result.
        ++n;
        // Asked only after the line is parsed, because the answer depends on the firmware, which
        // the listing itself delivers in its first line.
        if (state.bIsEndOfStatus(line)) break;
    }
    return n;
}

// A full uphole listing of twelve lines. The order matters to the counts expected below: "SN" is
// the eighth line, so firmware 1.005 stops at 8, while 1.008 runs to the "+" at 12.
std::vector<std::string> Uphole(const char* firmware)
{
    return {std::string("SW\t") + firmware + "*", "HW\t3.0*", "T\t23.5 C*", "C\t1234 s*", "A\tA 5*",
            "Q\t12.3 %*", "V\t48.0 V*", "SN\tW12-3456*", "B\t0 x*", "MOD\tFSK*", "Line is LIVE*", "+*"};
}

std::vector<std::string> Downhole(const char* firmware)
{
    return {std::string("sw\t") + firmware + "*", "hw\t3.0*", "t\t25.0 C*", "c\t1230 s*", "a\tM 3*",
            "q\t8.1 %*", "v\t36.0 V*", "u\t30.0 V*", "sn\tW12-3457*", "o\tON*", "b\t0 x*", "g\t26.4 V*", "-*"};
}

}  // namespace

TEST_F(ModemState, ListingsByFirmwareTable)
{
    struct Case {
        const char* name;
        std::vector<std::string> up;
        std::vector<std::string> down;
        int upLines;
        int downLines;
        const char* summary;
        const char* lineState;
    };
    auto truncatedUp = Uphole("1.008");
    // Leaves SW, HW, T and C. Four lines are one too few for a valid listing, and no serial
    // number, attenuation or line state has arrived yet.
    truncatedUp.resize(4);
    auto oldUp = Uphole("1.005");
    auto oldDown = Downhole("1.005");
    // In each summary the uphole modem stands before the slash. The last bracket is the boot code:
    // with 1.005 it stays "-", because the "B" line comes after the serial number that ended the
    // listing.
    const Case cases[] = {
        {"1.008 ends on + and -", Uphole("1.008"), Downhole("1.008"), 12, 13,
         "[1.008][3.0][W12-3456][Auto 5][12.3 %][1234][0]/[1.008][3.0][W12-3457][Manual 3][8.1 %][1230][0]", "LIVE"},
        // Older firmware ends on its serial-number line: the rest is never read.
        {"1.005 ends on SN", oldUp, oldDown, 8, 9,
         "[1.005][3.0][W12-3456][Auto 5][12.3 %][1234][-]/[1.005][3.0][W12-3457][Manual 3][8.1 %][1230][-]", "-"},
        // 1.006 to 1.007: no line ends it, so every line is read.
        {"1.007 runs to the end", Uphole("1.007"), Downhole("1.007"), 12, 13,
         "[1.007][3.0][W12-3456][Auto 5][12.3 %][1234][0]/[1.007][3.0][W12-3457][Manual 3][8.1 %][1230][0]", "LIVE"},
        {"truncated uphole", truncatedUp, Downhole("1.008"), 4, 13,
         "[1.008][3.0][-][- -][-][1234][-]/[1.008][3.0][W12-3457][Manual 3][8.1 %][1230][0]", "-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TModemState state;
        bool rev1 = false;
        const int up = FeedListing(state, c.up, rev1);
        // Must come before the downhole flag is set. A valid downhole listing also marks the
        // uphole modem valid, and setting this one later would overwrite that in the truncated
        // case.
        state.Uphole.SetStatusValid(up > 4);
        const int down = FeedListing(state, c.down, rev1);
        state.SetDownholeStatusValid(down > 4);
        EXPECT_EQ(up, c.upLines);
        EXPECT_EQ(down, c.downLines);
        // The truncated case has 4 uphole and 13 downhole lines, so the uphole status is valid
        // through the downhole listing alone.
        EXPECT_EQ(state.Uphole.IsStatusValid(), c.upLines > 4 || c.downLines > 4);
        EXPECT_EQ(state.Downhole.IsStatusValid(), c.downLines > 4);
        EXPECT_EQ(state.SummaryText(), c.summary);
        EXPECT_EQ(state.Uphole.LineStateText(), c.lineState);
    }
}

TEST_F(ModemState, FullListingFillsEveryField)
{
    TModemState state;
    bool rev1 = false;
    FeedListing(state, Uphole("1.008"), rev1);
    FeedListing(state, Downhole("1.008"), rev1);
    EXPECT_EQ(state.TemperatureText(true), "23.5/25.0");
    // Fahrenheit: 23.5 * 1.8 + 32 = 74.3 and 25.0 * 1.8 + 32 = 77.0.
    EXPECT_EQ(state.TemperatureText(false), "74.3/77.0");
    EXPECT_EQ(state.FirmwareText(), "1.008/1.008");
    EXPECT_EQ(state.HardwareText(), "3.0/3.0");
    EXPECT_EQ(state.UpholeSerialText(), "W12-3456");
    EXPECT_EQ(state.DownholeSerialText(), "W12-3457");
    // The downhole voltage as a share of the uphole one: 36.0 / 48.0 = 75.0 %.
    EXPECT_EQ(state.LinePowerText(), "75.0 %");
    EXPECT_EQ(state.ToolPowerText(), "On");
    EXPECT_EQ(state.Uphole.GetModulation(), "FSK");
    EXPECT_DOUBLE_EQ(state.Downhole.GetMinimumVoltage(), 30.0);
    EXPECT_DOUBLE_EQ(state.Downhole.GetToolPowerVoltage(), 26.4);
    EXPECT_TRUE(state.IsToolPowerOn());
    // The "g" voltage of 26.4 is below the "u" minimum of 30.0, yet this does not count as low
    // level.
    EXPECT_FALSE(state.IsToolPowerLowLevel());
    EXPECT_TRUE(state.ShouldModemPowerTool());
}

TEST_F(ModemState, Rev1LineMarksBothAndThrowsTheLine)
{
    TModemState state;
    // Set beforehand to show that the Rev 1.0 line changes the firmware of both modems but leaves
    // the serial number alone.
    state.Uphole.SetSerialNumber("W12-3456");
    try {
        state.bParseStatusLine("Rev 1.0 modem*");
        FAIL() << "no ERev1Modem";
    } catch (const ERev1Modem& e) {
        // The exception carries the line as received, with its closing "*".
        EXPECT_STREQ(e.what(), "Rev 1.0 modem*");
    }
    EXPECT_EQ(state.FirmwareText(), "Rev 1.0/Rev 1.0");
    EXPECT_EQ(state.UpholeSerialText(), "W12-3456");
    EXPECT_FALSE(state.Downhole.SupportsToolPower());
    // A downhole line can carry it as well.
    TModemState other;
    EXPECT_THROW(other.bParseStatusLine("sw\tRev 1.0*"), ERev1Modem);
    // The line had the downhole key "sw", yet the uphole modem is marked too.
    EXPECT_TRUE(other.Uphole.IsRev1());
}

TEST_F(ModemState, StatusLineTable)
{
    // One line per case: `field` picks the getter to read in the chain below, and `want` is its
    // text. "-" stands for a value that was not taken.
    struct Case {
        const char* line;
        const char* field;
        const char* want;
    } const cases[] = {
        {"Line is LIVE*", "line", "LIVE"},
        {"Line is FOO*", "line", "UNKNOWN"},
        {"Line is -*", "line", "-"},
        {"Line is *", "line", "UNKNOWN"},
        {"SW\t1.008*", "upfw", "1.008"},
        {"SW\t1.0x8*", "upfw", "-"},
        {"SW1.008*", "upfw", "-"},
        {"SW\t*", "upfw", "-"},
        {"SW\t", "upfw", "-"},
        {"T\t23.5 x*", "uptemp", "23.5"},
        {"T\t23.5*", "uptemp", "-"},         // no blank: no unit, not taken
        {"T 23.5\tC*", "uptemp", "-"},       // blank before the TAB
        {"t\t23.5 C*", "downtemp", "23.5"},
        {"o\tON*", "power", "On"},
        {"o\tOFF*", "power", "Off"},
        {"o\t1*", "power", "On"},  // not taken: stays on
        {"SN\tW12-3456*", "upsn", "W12-3456"},
        {"SN\tW123456*", "upsn", "-"},
        {"SN\tX12-3456*", "upsn", "-"},
        {"SN\tW1\r-3456*", "upsn", "-"},      // a CR would break the modem log
        {"sn\tW12-3457*", "downsn", "W12-3457"},
        {"A\tM 12*", "upatt", "Manual 12"},
        {"A\tX 12*", "upatt", "- -"},
        {"A\tA -1*", "upatt", "- -"},
        {"A\tA*", "upatt", "- -"},
        {"MOD\tFSK*", "mod", "FSK"},
        {"MOD FSK*", "mod", ""},
        // Keys of both modems accept either case at the start of the line...
        {"sw\t1.007*", "downfw", "1.007"},
        // ...but upper case goes to the uphole record first.
        {"HW\t2.5*", "uphw", "2.5"},
        // A downhole "sw" found later in the line is not taken, and no
        // other downhole key is tried for it.
        {"xsw\t1.007*", "downfw", "-"},
        {"Sw\t1.007*", "upfw", "-"},
        {"g\tInvalid*", "gvolt", "9898989.0"},
        {"g\t12.1 V*", "gvolt", "12.1"},
        {"g\tnothing*", "gvolt", "-"},
        {"u\t30.5 V*", "umin", "30.5"},
        {"C\t40000 s*", "upuptime", "40000"},
        {"C\t4.5 s*", "upuptime", "-"},
        {"B\t3 x*", "upboot", "3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        TModemState s;
        s.Downhole.SetToolPowered(true);  // so that "Off" shows a change
        // A start value other than the 30.5 expected, so the "u" case has to change it.
        s.Downhole.SetMinimumVoltage(1.0);
        // True even for lines whose value is refused, so the result does not tell whether anything
        // was stored.
        EXPECT_TRUE(s.bParseStatusLine(c.line));
        const std::string f = c.field;
        std::string got;
        if (f == "line") got = s.Uphole.LineStateText();
        else if (f == "upfw") got = s.Uphole.FirmwareText();
        else if (f == "downfw") got = s.Downhole.FirmwareText();
        else if (f == "uphw") got = s.Uphole.HardwareText() + "|" + s.Downhole.HardwareText();
        else if (f == "uptemp") got = s.Uphole.TemperatureText(true);
        else if (f == "downtemp") got = s.Downhole.TemperatureText(true) + "|" + s.Uphole.TemperatureText(true);
        else if (f == "power") got = s.ToolPowerText();
        else if (f == "upsn") got = s.Uphole.SerialNumberText();
        else if (f == "downsn") got = s.Downhole.SerialNumberText() + "|" + s.Uphole.SerialNumberText();
        else if (f == "upatt") got = s.Uphole.Attenuation().ModeText() + " " + s.Uphole.Attenuation().LevelText();
        else if (f == "mod") got = s.Uphole.GetModulation();
        else if (f == "gvolt") {
            const double v = s.Downhole.GetToolPowerVoltage();
            // The unset marker is tested before formatting, as it would otherwise print as a
            // number. "Invalid" is not unset: it is stored as 9898989.0.
            got = TModem::IsUnset(v) ? "-" : qvp::FormatFixed(v, 1);
        } else if (f == "umin") got = qvp::FormatFixed(s.Downhole.GetMinimumVoltage(), 1);
        else if (f == "upuptime") got = s.Uphole.UptimeText();
        else if (f == "upboot") got = s.Uphole.BootloadCodeText();
        std::string want = c.want;
        // For these three fields `got` also holds the other modem's text. "HW\t2.5*" must give
        // "2.5|-", which shows that the value went into one record only.
        if (f == "uphw") want += "|-";
        if (f == "downtemp") want += "|-";
        if (f == "downsn") want += "|-";
        EXPECT_EQ(got, want);
    }
}

// The 12.1 V line comes first so that the state is low level before "Invalid" arrives; otherwise
// the second check could pass without any change.
TEST_F(ModemState, InvalidToolPowerIsNotLowLevel)
{
    TModemState s;
    s.bParseStatusLine("g\t12.1 V*");
    EXPECT_TRUE(s.IsToolPowerLowLevel());
    s.bParseStatusLine("g\tInvalid*");
    EXPECT_FALSE(s.IsToolPowerLowLevel());
}

// A value that cannot be read leaves the field as it was instead of clearing it. A state used for
// a second listing can therefore still show values of the first.
TEST_F(ModemState, LineOfAnotherListingKeepsEarlierValues)
{
    TModemState s;
    s.bParseStatusLine("SW\t1.008*");
    s.bParseStatusLine("SW\tbad*");
    EXPECT_EQ(s.UpholeFirmwareText(), "1.008");
    EXPECT_EQ(s.DownholeFirmwareText(), "-");
}

// The "+" depends on the uphole firmware and the "-" on the downhole one: 1.008 or an unset
// firmware ends there, 1.006 and 1.007 do not. At 1.005 the serial-number key ends the listing,
// and it is found anywhere in the line, as "xSNx*" shows.
TEST_F(ModemState, EndOfListingTable)
{
    struct Case {
        double upFw;
        double downFw;
        const char* line;
        bool end;
    } const cases[] = {
        {1.005, TModem::Unset, "SN\tW12-3456*", true},
        {1.006, TModem::Unset, "SN\tW12-3456*", false},
        {1.007, TModem::Unset, "+*", false},
        {1.008, TModem::Unset, "+*", true},
        {TModem::Unset, TModem::Unset, "+*", true},
        {TModem::Unset, 1.005, "sn\tW12-3457*", true},
        {TModem::Unset, 1.007, "-*", false},
        {TModem::Unset, 1.008, "-*", true},
        {TModem::Unset, TModem::Unset, "-*", true},
        {1.007, 1.007, "SN\tW12-3456*", false},
        // The tests apply to every line, whichever modem sent it.
        {1.005, 1.008, "xSNx*", true},
        {1.008, 1.008, "T\t23.5 C*", false},
    };
    for (const auto& c : cases) {
        TModemState s;
        s.Uphole.SetFirmware(c.upFw);
        s.Downhole.SetFirmware(c.downFw);
        EXPECT_EQ(s.bIsEndOfStatus(c.line), c.end) << c.line << " " << c.upFw << " " << c.downFw;
    }
}

TEST_F(ModemState, MarkNoResponseAfterCompleteStatusResetsEverything)
{
    TModemState s;
    bool rev1 = false;
    FeedListing(s, Uphole("1.008"), rev1);
    FeedListing(s, Downhole("1.008"), rev1);
    // Changed so that the check for true after the reset proves it was restored.
    s.SetModemPowersTool(false);
    // Clears the downhole record as well as the uphole one; only the uphole line state then gets a
    // text of its own.
    s.MarkUpholeNoResponse();
    EXPECT_EQ(s.TemperatureText(true), "-/-");
    EXPECT_EQ(s.FirmwareText(), "-/-");
    EXPECT_EQ(s.HardwareText(), "-/-");
    EXPECT_EQ(s.LinePowerText(), "-");
    EXPECT_EQ(s.ToolPowerText(), "-");
    EXPECT_EQ(s.SummaryText(), "[-][-][-][- -][-][-][-]/[-][-][-][- -][-][-][-]");
    EXPECT_EQ(s.Uphole.LineStateText(), "NO RESPONSE");
    EXPECT_TRUE(s.Downhole.GetModemPowersTool());
    s.MarkUpholeUnsupported();
    EXPECT_EQ(s.Uphole.LineStateText(), "UNSUPPORTED");
}

// The link works one way: setting the downhole status valid also validates the uphole one, but
// setting it invalid again leaves the uphole flag standing.
TEST_F(ModemState, DownholeValidityAlsoValidatesUphole)
{
    TModemState s;
    s.SetDownholeStatusValid(false);
    EXPECT_FALSE(s.Uphole.IsStatusValid());
    s.SetDownholeStatusValid(true);
    EXPECT_TRUE(s.Uphole.IsStatusValid());
    EXPECT_TRUE(s.Downhole.IsStatusValid());
    s.SetDownholeStatusValid(false);
    EXPECT_TRUE(s.Uphole.IsStatusValid());
    EXPECT_FALSE(s.Downhole.IsStatusValid());
}
