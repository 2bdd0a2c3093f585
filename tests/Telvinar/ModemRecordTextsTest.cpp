// The modem records' texts and tests as the modem utility shows them: the
// modem boxes, the attenuation dialog and the firmware window's checks.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Lintrel/LineStatusText.h"
#include "core/Lintrel/ModemAttenuation.h"
#include "core/Lintrel/ModemState.h"
#include "platform/Regional.h"

namespace {

constexpr double Unset = TModem::Unset;
constexpr std::int32_t UnsetCode = TModem::UnsetInt;

// Two live modems of one pair, able to take a firmware update.
void MakeBootloadable(TModemState& state)
{
    // The two records are of different types, so the casts to their common base let one loop set
    // both.
    for (TModem* modem : {static_cast<TModem*>(&state.Uphole), static_cast<TModem*>(&state.Downhole)}) {
        modem->SetStatusValid(true);
        modem->SetFirmware(2.0);
        modem->SetHardware(2.1);
    }
    // The prefixes differ but "-1234" is the same, which is what makes the two a pair (see
    // IsModemPairTable).
    state.Uphole.SetSerialNumber("WAB-1234");
    state.Downhole.SetSerialNumber("WCD-1234");
}

std::vector<std::string> Levels(const std::string& hardwareText)
{
    // The list starts with an entry of its own, so a fill that appended instead of replacing would
    // fail each comparison.
    std::vector<std::string> list = {"left over"};
    TModemAttenuation::FillLevelList(list, hardwareText);
    return list;
}

// The number before the dash is the attenuation level and equals the entry's index. The same
// lengths are expected from GetCableLengthText in CableLengthTable.
const std::vector<std::string> Levels21 = {"0 - 10.8 kft", "1 - 7.5 kft", "2 - 4.0 kft", "3 - 3.3 kft"};
const std::vector<std::string> Levels30 = {"0 - 32.2 kft", "1 - 30.0 kft", "2 - 21.8 kft", "3 - 19.5 kft",
                                           "4 - 17.3 kft", "5 - 15.0 kft", "6 - 6.8 kft",  "7 - 4.6 kft"};
const std::vector<std::string> NotAvailable = {"Attenuation Not Available"};

}  // namespace

// A missing voltage is decided first: hardware 2.0 without a reading gives "-", not "N/A". With a
// reading, hardware 2.0 and below gives "N/A", while unset hardware does not hide the value. Zero
// is a real reading, and values are rounded to one decimal, as 24.16 to "24.2".
TEST(ModemRecordTexts, VoltageTable)
{
    struct Case {
        double hardware;
        double voltage;
        const char* text;
    } const cases[] = {
        {Unset, Unset, "-"},     {2.0, Unset, "-"},    {2.0, 24.1, "N/A"},   {1.9, 24.1, "N/A"},
        {Unset, 24.16, "24.2"},  {2.1, 12.04, "12.0"}, {3.0, 0.0, "0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hardware) + " / " + std::to_string(c.voltage));
        TModemState state;
        state.Uphole.SetHardware(c.hardware);
        state.Uphole.SetVoltage(c.voltage);
        state.Downhole.SetHardware(c.hardware);
        state.Downhole.SetVoltage(c.voltage);
        EXPECT_EQ(state.GetUHVoltageText(), c.text);
        EXPECT_EQ(state.GetDHVoltageText(), c.text);
    }
}

TEST(ModemRecordTexts, HardwareTwoPointNoughtShowsNeitherVoltageNorTemperature)
{
    TModemState state;
    state.Downhole.SetHardware(2.0);
    state.Downhole.SetVoltage(24.0);
    state.Downhole.SetTemperature(30.0);
    state.Uphole.SetVoltage(24.0);
    state.Uphole.SetTemperature(30.0);
    EXPECT_EQ(state.GetDHVoltageText(), "N/A");
    EXPECT_EQ(state.GetDHTemperatureText(true), "N/A");
    // Hardware not reported: the values are shown.
    EXPECT_EQ(state.GetUHVoltageText(), "24.0");
    // The flag picks Celsius; without it the same reading is converted, 30.0 * 9 / 5 + 32 = 86.0.
    EXPECT_EQ(state.GetUHTemperatureText(true), "30.0");
    EXPECT_EQ(state.GetUHTemperatureText(false), "86.0");
}

// The code is matched as a whole number, not bit by bit: 3 has the bits of 1 and 2, yet reads
// "Default" as any other unlisted code does. The state's text adds the code, or "-" when none was
// set. Only 0 is a success, so a code not yet reported counts as a failure.
TEST(ModemRecordTexts, BootloaderResultTable)
{
    struct Case {
        std::int32_t code;
        const char* text;
        const char* stateText;
        bool success;
    } const cases[] = {
        {UnsetCode, "Code Not Set", "Code Not Set -", false},
        {0, "Success", "Success 0", true},
        {1, "Hex Cs Error Mem Erased", "Hex Cs Error Mem Erased 1", false},
        {2, "Hex Cs Error Mem Ok", "Hex Cs Error Mem Ok 2", false},
        {3, "Default", "Default 3", false},  // two bits
        {4, "Hex Record Type Unknown", "Hex Record Type Unknown 4", false},
        {8, "Hex Record Length Exceeded", "Hex Record Length Exceeded 8", false},
        {16, "Hex Not Ascii", "Hex Not Ascii 16", false},
        {32, "Hex Line Too Long", "Hex Line Too Long 32", false},
        {64, "Gbl Line Too Long", "Gbl Line Too Long 64", false},
        {128, "Not Ascii", "Not Ascii 128", false},
        {256, "Default", "Default 256", false},
        {-1, "Default", "Default -1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        TModemState state;
        state.Uphole.SetBootloadCode(c.code);
        state.Downhole.SetBootloadCode(c.code);
        EXPECT_EQ(state.Uphole.GetBootloaderResultText(), c.text);
        EXPECT_EQ(state.GetUHBootloaderResultText(), c.stateText);
        EXPECT_EQ(state.GetDHBootloaderResultText(), c.stateText);
        EXPECT_EQ(state.IsUHBootloaderSuccess(), c.success);
        EXPECT_EQ(state.IsDHBootloaderSuccess(), c.success);
    }
}

// The hardware version is judged before the level, so 2.0 gives "N/A" even for level 5, which the
// 2.1 table lacks. Otherwise the version must lie within about 0.1 of 2.1 or 3.0 to find a table:
// 2.25 is 0.15 from 2.1 and finds none. A level outside the table found, such as 4 on 2.1 or -1,
// gives "-".
TEST(ModemRecordTexts, CableLengthTable)
{
    struct Case {
        std::int32_t level;
        double hardware;
        const char* text;
    } const cases[] = {
        {0, 2.0, "N/A"},       {5, 2.0, "N/A"},       {0, 2.04, "N/A"},
        {0, 2.05, "10.8 kft"},  // falls in the 2.1 table
        {0, 2.1, "10.8 kft"},   {1, 2.1, "7.5 kft"},   {3, 2.1, "3.3 kft"},   {4, 2.1, "-"},   {-1, 2.1, "-"},
        {2, 2.2, "4.0 kft"},    // 0.1 away, at the edge
        {0, 2.25, "-"},         {3, 2.25, "-"},        {7, 2.25, "-"},
        {0, 2.9, "32.2 kft"},   {0, 3.0, "32.2 kft"},  {5, 3.0, "15.0 kft"},  {7, 3.0, "4.6 kft"}, {8, 3.0, "-"},
        {7, 3.1, "4.6 kft"},    // 3.1 - 3.0 is a hair above 0.1 in binary
        {0, 3.11, "-"},         {0, Unset, "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + " on " + std::to_string(c.hardware));
        EXPECT_EQ(TModemAttenuation::GetCableLengthText(c.level, c.hardware), c.text);
        // The item text is built even where there is no length: level 4 on hardware 2.1 reads "4 -
        // -".
        EXPECT_EQ(TModemAttenuation::GetLevelItemText(c.level, c.hardware), std::to_string(c.level) + " - " + c.text);
    }
}

// The list is chosen by comparing text, not numbers: "2.10" and "3.00" find nothing although their
// values would fit. This is stricter than GetCableLengthText, which still gives lengths for
// hardware 3.1.
TEST(ModemRecordTexts, LevelListsFollowTheShownHardwareText)
{
    EXPECT_EQ(Levels("2.1"), Levels21);
    EXPECT_EQ(Levels("3.0"), Levels30);
    for (const char* text : {"2.10", "2", "3", "3.00", "3.1", "2.0", "-", ""}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Levels(text), NotAvailable);
    }

    TModemState state;
    state.Uphole.SetHardware(2.1);
    state.Downhole.SetHardware(3.04);  // shown as "3.0"
    // One list serves all three fills, so each must also clear what the fill before it left.
    std::vector<std::string> list;
    state.FillUHAttenuationLevels(list);
    EXPECT_EQ(list, Levels21);
    state.FillDHAttenuationLevels(list);
    EXPECT_EQ(list, Levels30);
    state.Downhole.SetHardware(2.25);
    state.FillDHAttenuationLevels(list);
    EXPECT_EQ(list, NotAvailable);
}

// The texts compared carry the decimal separator in force, so the list choice must follow it; a
// fixed "2.1" would leave the dialog without levels under a comma.
TEST(ModemRecordTexts, LevelListsUnderADecimalComma)
{
    qvp::TDecimalSeparatorOverride comma(',');
    EXPECT_EQ(Levels("2,1"), Levels21);
    EXPECT_EQ(Levels("3,0"), Levels30);
    TModemState state;
    state.Uphole.SetHardware(2.1);
    // Checked first because the fill works from this shown text; if it had no comma, the
    // comparison below would prove nothing about the separator.
    ASSERT_EQ(state.UpholeHardwareText(), "2,1");
    std::vector<std::string> list;
    state.FillUHAttenuationLevels(list);
    EXPECT_EQ(list, Levels21);
}

// Type 1 writes "M" and the level as it stands, without a range check, so -1 gives "M-1" and 12
// gives "M12". The unset type -1 gives an empty code. Types 0 and 7 both give "A", and the level
// is then ignored.
TEST(ModemRecordTexts, SettingCodeTable)
{
    struct Case {
        std::int32_t level;
        std::int32_t type;
        const char* code;
    } const cases[] = {
        {3, 0, "A"}, {0, 0, "A"}, {5, 1, "M5"}, {-1, 1, "M-1"}, {12, 1, "M12"}, {2, -1, ""}, {2, 7, "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + "/" + std::to_string(c.type));
        EXPECT_EQ(TModemAttenuation::MakeSettingCode(c.level, c.type), c.code);
    }
}

// The attenuation record words its setting without knowing the hardware; the modem's text puts "-"
// in its place when no hardware version is set. The level getter has no such condition and returns
// 5 in that same case.
TEST(ModemRecordTexts, AttenuationSettingTexts)
{
    struct Case {
        double hardware;
        std::int32_t mode;
        std::int32_t level;
        const char* setting;
        const char* modemText;
    } const cases[] = {
        {Unset, 1, 5, "Manual at Level 5", "-"},  // no hardware version: nothing to say
        {2.1, -1, -1, "-", "-"},
        {2.1, 0, 2, "Auto at Level 2", "Auto at Level 2"},
        {3.0, 1, 5, "Manual at Level 5", "Manual at Level 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        TModemState state;
        state.Downhole.SetHardware(c.hardware);
        state.Downhole.Attenuation().Set(c.mode, c.level);
        EXPECT_EQ(state.Downhole.Attenuation().GetSettingText(), c.setting);
        EXPECT_EQ(state.GetDHAttenuationText(), c.modemText);
        EXPECT_EQ(state.GetDHAttenuationLevel(), c.level);
        // The uphole record was never set, so its defaults show that the downhole values do not
        // leak into it.
        EXPECT_EQ(state.GetUHAttenuationText(), "-");
        EXPECT_EQ(state.GetUHAttenuationLevel(), -1);
    }
}

TEST(ModemRecordTexts, DownholeAndUpholeOnlyValues)
{
    TModemState state;
    EXPECT_EQ(state.GetDHMinVoltageText(), "-");
    EXPECT_EQ(state.GetDHToolPowerVoltageText(), "-");
    EXPECT_EQ(state.GetUHModTypeText(), "-");
    state.Downhole.SetMinimumVoltage(18.26);
    state.Downhole.SetToolPowerVoltage(26.46);
    state.Uphole.SetModulation("B2");
    EXPECT_EQ(state.GetDHMinVoltageText(), "18.3");
    EXPECT_EQ(state.GetDHToolPowerVoltageText(), "26.5");
    // The argument is the number of decimals: 26.46 is shown in full with 2 and as "26" with 0,
    // while the state's text uses one and rounds to "26.5".
    EXPECT_EQ(state.Downhole.GetToolPowerVoltageText(2), "26.46");
    EXPECT_EQ(state.Downhole.GetToolPowerVoltageText(0), "26");
    EXPECT_EQ(state.GetUHModTypeText(), "B2");
    // A reported but invalid voltage is a marker apart from the unset one, and has its own text
    // instead of "-".
    state.Downhole.SetToolPowerVoltage(TDownholeModem::InvalidToolPowerVoltage);
    EXPECT_EQ(state.GetDHToolPowerVoltageText(), "INVALID");
}

TEST(ModemRecordTexts, NoiseAndUptimeComeFromTheirOwnModem)
{
    TModemState state;
    state.Uphole.SetNoise(12.34);
    state.Uphole.SetUptime(3600);
    state.Downhole.SetNoise(100.0);
    EXPECT_EQ(state.GetUHNoiseText(), "12.3 %");
    EXPECT_EQ(state.GetDHNoiseText(), "100.0 %");
    EXPECT_EQ(state.GetUHUptimeText(), "3600");
    // Only the uphole uptime was set, so a getter reading the wrong record would show 3600 here.
    EXPECT_EQ(state.GetDHUptimeText(), "-");
}

// Only the length is tested, not the form: "ABC" passes. The unset marker is told apart by its
// length alone, so it must stay at two characters or fewer.
TEST(ModemRecordTexts, SerialNumberIsThereWhenItsTextIsLongerThanTwo)
{
    struct Case {
        const char* serial;
        bool has;
    } const cases[] = {{TModem::UnsetSerial, false}, {"WAB-1234", true}, {"AB", false}, {"ABC", true}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serial);
        TModem modem;
        modem.SetSerialNumber(c.serial);
        EXPECT_EQ(modem.HasSerialNumber(), c.has);
    }
}

// The checks run in a fixed order, live status, then serial number, then firmware, and the first
// to fail supplies the reason. On success the caller's string is left alone. The firmware limit of
// 2.0 has a small tolerance: 1.9999 passes and 1.9998 does not.
TEST(ModemRecordTexts, CanBootloadTable)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough, as the lambdas in the table capture nothing.
        void (*change)(TModemState&);
        bool can;
        const char* reason;  // "untouched" when it stays as it was
    } const cases[] = {
        {"both ready", [](TModemState&) {}, true, "untouched"},
        {"uphole not live", [](TModemState& s) { s.Uphole.SetStatusValid(false); }, false,
         "Modems must be live and communicating."},
        {"downhole not live and no serial", [](TModemState& s) {
             // Two conditions are broken at once, to show that the live check is reported ahead of
             // the missing serial number.
             s.Downhole.SetStatusValid(false);
             s.Downhole.SetSerialNumber(TModem::UnsetSerial);
         },
         false, "Modems must be live and communicating."},
        {"downhole without serial", [](TModemState& s) { s.Downhole.SetSerialNumber(TModem::UnsetSerial); }, false,
         "Modems must be communicating. Update status."},
        {"uphole firmware 1.9999", [](TModemState& s) { s.Uphole.SetFirmware(1.9999); }, true, "untouched"},
        {"uphole firmware 1.9998", [](TModemState& s) { s.Uphole.SetFirmware(1.9998); }, false,
         "Bootloading not available below firmware version 2.000."},
        {"downhole firmware 1.007", [](TModemState& s) { s.Downhole.SetFirmware(1.007); }, false,
         "Bootloading not available below firmware version 2.000."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TModemState state;
        // Each case starts from a pair that passes every check, so a refusal comes from the case's
        // own change.
        MakeBootloadable(state);
        c.change(state);
        std::string reason = "untouched";
        EXPECT_EQ(state.CanBootload(reason), c.can);
        EXPECT_EQ(reason, c.reason);
    }
}

TEST(ModemRecordTexts, IsModemPairTable)
{
    struct Case {
        const char* uphole;
        const char* downhole;
        double upFirmware;
        double downFirmware;
        bool pair;
        const char* reason;
    } const cases[] = {
        {"WAB-1234", "WXY-1234", 2.010, 2.010, true, "untouched"},  // only the first three differ
        {"WAB-1234", "WAB-1235", 2.010, 2.010, false, "Serial Numbers are not equal. Modems are not a pair."},
        {"WAB-1234", "WABX1234", 2.010, 2.010, false, "Serial Numbers are not equal. Modems are not a pair."},
        {"WAB-1234", "WAB-1234", 2.010, 2.011, false, "Firmware versions are not equal."},
        {"WAB-1234", "WAB-1234", 2.010, 2.01005, true, "untouched"},
        {"WAB-1234", "WAB-1234 ", 2.0, 2.0, true, "untouched"},  // characters 4 to 8 only
        {TModem::UnsetSerial, TModem::UnsetSerial, 2.0, 2.0, true, "untouched"},
        {"WAB-1234", TModem::UnsetSerial, 2.0, 2.0, false, "Serial Numbers are not equal. Modems are not a pair."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.uphole) + " / " + c.downhole);
        TModemState state;
        state.Uphole.SetSerialNumber(c.uphole);
        state.Downhole.SetSerialNumber(c.downhole);
        state.Uphole.SetFirmware(c.upFirmware);
        state.Downhole.SetFirmware(c.downFirmware);
        std::string reason = "untouched";
        EXPECT_EQ(state.IsModemPair(reason), c.pair);
        EXPECT_EQ(reason, c.reason);
    }
}

// Code 8 is the one that shows as "-"; 7 and the codes beyond 8 share "UNKNOWN", so a new code
// from a modem still gets a text.
TEST(ModemRecordTexts, LineStatusTextTable)
{
    struct Case {
        std::int32_t code;
        const char* text;
    } const cases[] = {
        {0, "UNDEFINED"},     {1, "LIVE"},    {2, "OPEN"},   {3, "SHORTED"}, {4, "DISCONNECTED"},
        {5, "NO RESPONSE"},   {6, "UNSUPPORTED"}, {7, "UNKNOWN"}, {8, "-"},  {9, "UNKNOWN"},
        {1000, "UNKNOWN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        TModemState state;
        // Setting the uphole record is enough: the line's text follows its code even with the
        // downhole record untouched.
        state.Uphole.SetLineState(c.code);
        EXPECT_EQ(LineStatusText(state), c.text);
    }
}
