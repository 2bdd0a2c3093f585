/*
 * Runs TSettingsManager through its two stores, the INI file in the settings folder and the
 * settings block in a survey's JSON document, and through the values it prepares for the tool.
 * Constructing a manager already loads the INI, so a test writes the file first, or saves with one
 * manager and constructs a second one on the same folder. A JSON block is taken or refused as a
 * whole, and a refusal leaves the earlier values in place. The access rule and the hook that loads
 * it are shared by the whole process, so the tests that install the hook take it out again and
 * clear the rule.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <numbers>

#include "core/Commands/ToolAccessRule.h"
#include "core/Settings/DisplaySettingsEx.h"
#include "core/Settings/MeasurementSettings.h"
#include "core/Settings/MovementThresholdSettings.h"
#include "core/Settings/OffsetSettings.h"
#include "core/Settings/OptionSettings.h"
#include "core/Settings/SettingsManager.h"
#include "core/Settings/SurveySettings.h"
#include "core/Settings/TestingSettings.h"
#include "core/Settings/TimerSettings.h"
#include "tests/core/Settings/TestIni.h"
#include "tests/support/TempDir.h"

namespace {

TLines IniLines(const std::string& path)
{
    TLines lines;
    std::istringstream in(ReadFileBytes(path));
    // Blank lines are dropped here because the code that reads these lines looks at the first
    // character of each one, and an empty string has none.
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

// The lines of one section, without its header.
TLines Section(const TLines& lines, const std::string& name)
{
    TLines section;
    // Lines ahead of the first header belong to no section and are skipped. A header is compared
    // whole, so "Timers" does not match a longer section name that starts the same way.
    bool inside = false;
    for (const auto& line : lines) {
        if (line.front() == '[') {
            inside = line == "[" + name + "]";
            continue;
        }
        if (inside) section.push_back(line);
    }
    return section;
}

}  // namespace

TEST(SettingsManager, SaveIniWritesTheDefaultsSectionBySection)
{
    TTempDir dir;
    // Nothing in the test creates the "data" folder, so the save has to succeed without the caller
    // preparing it.
    TSettingsManager manager((dir.Path() / "data").string());
    manager.SaveIni();
    const TLines lines = IniLines(manager.IniFilePath());
    TLines headers;
    for (const auto& line : lines)
        if (line.front() == '[') headers.push_back(line);
    // The comparison is of ordered lists: a section that moves, is missing or is added fails the
    // test, and so does a key within the sections checked below.
    EXPECT_EQ(headers, (TLines{"[MovementDetect]", "[ConventionSelect]", "[DataDump]", "[DisplaySettings]",
                               "[Timers]", "[OptionSettings]", "[Testing]"}));
    EXPECT_EQ(Section(lines, "MovementDetect"),
              (TLines{"ZAccelMean=83886", "XYAccelMean=83886", "ZAccelVariance=83886", "XYAccelVariance=83886",
                      "ZGyroMean=67110", "ZHGyroMean=5593", "ZGyroVariance=33554", "ZHGyroVariance=2796"}));
    EXPECT_EQ(Section(lines, "Timers"), (TLines{"AccelTimer=1", "GyroTimer=75", "SystemInfoCount=3000"}));
    EXPECT_EQ(Section(lines, "Testing"), (TLines{"RetryCount=3"}));
    EXPECT_EQ(Section(lines, "DataDump"), (TLines{"IgnoreTimeDepthLog=0", "SearchBack=40", "SearchForward=40"}));
}

TEST(SettingsManager, IniRoundTripReproducesChangedValues)
{
    TTempDir dir;
    {
        // The inner block destroys the first manager before the second is constructed, so the
        // values can reach the second one only through the saved file.
        TSettingsManager first(dir.Path().string());
        // The window differs from the default of 40 and 40 and has two different numbers, so that
        // neither a lost value nor a swapped pair can pass.
        first.GetSurveySettings().SetSearchWindow(60, 90);
        first.GetSurveySettings().SetHorizontal(true);
        first.GetTimerSettings().Set(5, false, 120, false, false);
        first.GetOptionSettings().SetSurveyDataDirectory("/srv/surveys/");
        // The arguments go by position. The "7" is the retry count read back below, and it differs
        // from the default of 3.
        first.GetTestingSettings().Set(false, false, false, false, false, false, false, false, false, false, "999",
                                       false, "7", true, "1.0");
        first.GetSurveySettings().GetMovementThresholds().SetAll(1, 2, 3, 4, 5, 6, 7, 8);
        first.SaveIni();
    }
    TSettingsManager second(dir.Path().string());
    EXPECT_EQ(second.GetSurveySettings().GetSearchBack(), 60);
    EXPECT_EQ(second.GetSurveySettings().GetSearchForward(), 90);
    EXPECT_TRUE(second.GetSurveySettings().IsHorizontal());
    EXPECT_EQ(second.GetTimerSettings().GetAccelTimer(), 5);
    EXPECT_EQ(second.GetTimerSettings().GetGyroTimer(), 120);
    EXPECT_EQ(second.GetOptionSettings().GetSurveyDataDirectory(), "/srv/surveys/");
    EXPECT_EQ(second.GetTestingSettings().GetRetryCount(), 7);
    EXPECT_EQ(second.GetSurveySettings().GetMovementThresholds().GetAll(),
              (TMovementThresholdSettings::TValues{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(SettingsManager, MissingOrGarbledKeysLoadTheDefaults)
{
    TTempDir dir;
    // Text that is no number, an empty value and a number in exponent form stand in for damaged
    // entries. For "1e5" the default 83886 is expected, neither the 1 of its leading digit nor
    // 100000.
    WriteFileBytes(dir / "ZD4KSettings.ini",
                   "[Timers]\nGyroTimer=abc\nSystemInfoCount=12\n[Testing]\nRetryCount=\n[DataDump]\nSearchBack=x\n"
                   "[MovementDetect]\nZAccelMean=1e5\n");
    TSettingsManager manager(dir.Path().string());
    EXPECT_EQ(manager.GetTimerSettings().GetGyroTimer(), 75);
    // 12 is a readable number and still is not taken as it stands: 600 comes back, which is also
    // not the 3000 that a manager with no INI file saves.
    EXPECT_EQ(manager.GetTimerSettings().GetSystemInfoCount(), 600);
    EXPECT_EQ(manager.GetTestingSettings().GetRetryCount(), 3);
    EXPECT_EQ(manager.GetSurveySettings().GetSearchBack(), 40);
    EXPECT_EQ(manager.GetZAccelMean(), 83886);
    EXPECT_EQ(manager.GetSurveySettings().GetMeasurementType(), 9);
}

// A settings file that is there but cannot be read leaves the defaults in
// use: the load says so, with why, instead of passing for a fresh start.
TEST(SettingsManager, ASettingsFileThatCannotBeReadIsToldAndTheDefaultsUsed)
{
    const std::string good = "[Timers]\nGyroTimer=90\n";
    // What is put at the INI path before the manager is constructed, and the reason expected from
    // the load. The reason also decides the expected result of LoadIni: empty means true.
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
        const char* why;  // empty: read
    } const cases[] = {
        {"missing", [](const std::filesystem::path&) {}, ""},
        {"readable", [&](const std::filesystem::path& p) { WriteFileBytes(p, good); }, ""},
        {"too large",
         [&](const std::filesystem::path& p) {
             WriteFileBytes(p, good);
             // One byte over the limit, 16777217 in all. The file still begins with the good text,
             // so a load that read just the first part would show 90 and fail the check for 75.
             std::filesystem::resize_file(p, 16ull * 1024 * 1024 + 1);  // sparse
         },
         "it is larger than 16 MB"},
        {"a folder", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); }, "it is a folder"},
        {"a device", [](const std::filesystem::path& p) { std::filesystem::create_symlink("/dev/zero", p); },
         "it is not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTempDir dir;
        // This has to come before the manager, whose constructor does the first load. The device
        // case links to /dev/zero, which never ends, so what stands at the path has to be
        // recognised without reading it to its end.
        c.make(dir.Path() / "ZD4KSettings.ini");
        TSettingsManager manager(dir.Path().string());
        EXPECT_EQ(manager.IniReadError(), c.why);
        // A missing file counts as a successful load with the defaults, and only a file that is
        // there but cannot be used gives false. This is a second load, so the same verdict has to
        // come out twice.
        EXPECT_EQ(manager.LoadIni(), std::string(c.why).empty());
        EXPECT_EQ(manager.GetTimerSettings().GetGyroTimer(), std::string(c.name) == "readable" ? 90 : 75);
    }
}

TEST(SettingsManager, SettingsBlockHoldsExactlyItsMembersAsStrings)
{
    TTempDir dir;
    TSettingsManager manager(dir.Path().string());
    TJson document = TJson::object();
    // The document already holds another member, because the block is added to a document and does
    // not make up the whole of it.
    document["Other"] = 1;
    manager.WriteJson(document);
    const TJson& block = document.at("Settings");
    std::vector<std::string> keys;
    for (const auto& [key, value] : block.items()) {
        keys.push_back(key);
        EXPECT_TRUE(value.is_string()) << key;
    }
    // The names are compared in the order the document yields them, and that order is not
    // alphabetical, so the check rests on TJson keeping members as they were written.
    EXPECT_EQ(keys, (std::vector<std::string>{"Velmora", "Zarn Dolvik", "Zero", "Units", "ToolFaceOffset",
                                              "InclinationOffset", "AzimuthOffset", "Orientation", "Latitude",
                                              "Starting Azimuth", "Name"}));
    EXPECT_EQ(block.at("Velmora"), "Tools");
    EXPECT_EQ(block.at("Zarn Dolvik"), "2D");
    // A latitude that was never set is still written, as the text 9999, so the member is present
    // in the block either way.
    EXPECT_EQ(block.at("Latitude"), "9999");
}

TEST(SettingsManager, SecondManagerReadsTheBlockBack)
{
    TTempDir dir;
    // The two managers use different folders, so no INI file can carry a value across and the JSON
    // text is the one way from first to second.
    TSettingsManager first((dir.Path() / "a").string());
    ASSERT_TRUE(first.GetSurveySettings().SetLatitudeText("52.5"));
    first.GetOffsetSettings().SetToolFaceOffsetText("12.25");
    first.GetOffsetSettings().SetAzimuthOffsetText("-3");
    // The unit choice is turned to the opposite of its default; left as it was, the second manager
    // would agree without having read anything.
    first.GetDisplaySettings().SetDisplayOptions(2, false, false, !first.GetDisplaySettings().IsMetric());
    ASSERT_TRUE(first.GetOptionSettings().SetSurveyName("North pad 3"));
    TJson document = TJson::object();
    first.WriteJson(document);

    TSettingsManager second((dir.Path() / "b").string());
    // Dumping and parsing again sends the block through its text form, as saving and loading a
    // survey would.
    ASSERT_TRUE(second.ReadJson(TJson::parse(document.dump())));
    EXPECT_EQ(second.GetSurveySettings().LatitudeText(), first.GetSurveySettings().LatitudeText());
    EXPECT_EQ(second.GetOffsetSettings().GetToolFace().OffsetText(), "12.25");
    // Offsets come back with two decimals whatever was typed, so "-3" reads "-3.00". The
    // inclination was never set and reads "0.00" after the trip.
    EXPECT_EQ(second.GetOffsetSettings().GetAzimuth().OffsetText(), "-3.00");
    EXPECT_EQ(second.GetOffsetSettings().GetInclination().OffsetText(), "0.00");
    EXPECT_EQ(second.GetDisplaySettings().IsMetric(), first.GetDisplaySettings().IsMetric());
    EXPECT_EQ(second.GetOptionSettings().GetSurveyName(), "North pad 3");
}

TEST(SettingsManager, BlocksWithoutTheIdentityOrWithAnUnsafeNameAreRefusedWhole)
{
    // In turn: no settings block, one identity member missing, its value in the wrong case, the
    // other identity value wrong, two unsafe names, and a document that is no object. The two with
    // unsafe names also give a valid offset ahead of the name, to catch a read that applies
    // members as it meets them.
    const char* refused[] = {
        R"({"Other":{}})",
        R"({"Settings":{"Zarn Dolvik":"2D","Name":"A"}})",
        R"({"Settings":{"Velmora":"tools","Zarn Dolvik":"2D","Name":"A"}})",
        R"({"Settings":{"Velmora":"Tools","Zarn Dolvik":"3D","Name":"A"}})",
        R"({"Settings":{"Velmora":"Tools","Zarn Dolvik":"2D","ToolFaceOffset":"1","Name":"../../x"}})",
        R"({"Settings":{"Velmora":"Tools","Zarn Dolvik":"2D","ToolFaceOffset":"1","Name":"a\nb"}})",
        R"([1,2])",
    };
    TTempDir dir;
    TSettingsManager manager(dir.Path().string());
    ASSERT_TRUE(manager.GetOptionSettings().SetSurveyName("Keep"));
    for (const char* text : refused) {
        EXPECT_FALSE(manager.ReadJson(TJson::parse(text))) << text;
        EXPECT_FALSE(manager.ReadJsonError().empty()) << text;
        EXPECT_EQ(manager.GetOptionSettings().GetSurveyName(), "Keep");
        // "Not Set" proves that the offset of "1" in a refused block was not applied before the
        // name was found unsafe.
        EXPECT_EQ(manager.GetOffsetSettings().GetToolFace().OffsetText(), "Not Set");
    }
}

TEST(SettingsManager, ABlockTakenForItsNameTakesEachSurveyValueItGives)
{
    // Another program's block may give a latitude without the orientation
    // or the starting azimuth: the name and that latitude go together.
    struct TCase {
        // A piece of JSON put in right after the name. It must have no comma at either end,
        // because the text before it supplies one and the closing braces follow directly.
        const char* members;
        bool horizontal;
    };
    // Where no orientation is given, the manager's own stays, which is not horizontal in a new
    // one. The last row gives the orientation ahead of the latitude, so the result must not hang
    // on the order of the members.
    const TCase cases[] = {
        {R"("Latitude":"0.25")", false},
        {R"("Latitude":"0.25","Orientation":"Horizontal")", true},
        {R"("Latitude":"0.25","Starting Azimuth":"1")", false},
        {R"("Orientation":"Horizontal","Latitude":"0.25","Starting Azimuth":"1")", true},
    };
    for (const TCase& row : cases) {
        TTempDir dir;
        TSettingsManager manager(dir.Path().string());
        // The values before the read differ from those in the block, so a member that was skipped
        // shows up as 52.5 or "Before".
        ASSERT_TRUE(manager.GetSurveySettings().SetLatitudeText("52.5"));
        ASSERT_TRUE(manager.GetOptionSettings().SetSurveyName("Before"));
        const std::string text =
            std::string(R"({"Settings":{"Velmora":"Tools","Zarn Dolvik":"2D","Name":"After",)") + row.members + "}}";
        ASSERT_TRUE(manager.ReadJson(TJson::parse(text))) << text;
        EXPECT_EQ(manager.GetOptionSettings().GetSurveyName(), "After") << text;
        EXPECT_DOUBLE_EQ(manager.GetSurveySettings().GetLatitude(), 0.25) << text;
        EXPECT_EQ(manager.GetSurveySettings().IsHorizontal(), row.horizontal) << text;
    }
}

TEST(SettingsManager, OlderBlockNameIsReadAndSettingsWins)
{
    TTempDir dir;
    TSettingsManager manager(dir.Path().string());
    EXPECT_TRUE(manager.ReadJson(
        TJson::parse(R"({"Survey Parameters":{"Velmora":"Tools","Zarn Dolvik":"2D","Name":"Old"}})")));
    EXPECT_EQ(manager.GetOptionSettings().GetSurveyName(), "Old");
    // Both blocks are valid and differ in the name alone, so the name that comes out tells which
    // one was used.
    EXPECT_TRUE(manager.ReadJson(TJson::parse(R"({"Survey Parameters":{"Velmora":"Tools","Zarn Dolvik":"2D","Name":"P"},
        "Settings":{"Velmora":"Tools","Zarn Dolvik":"2D","Name":"S"}})")));
    EXPECT_EQ(manager.GetOptionSettings().GetSurveyName(), "S");
}

TEST(SettingsManager, ToolTextsAreZeroFilled)
{
    // 83886 has five digits, so two zeros bring it to the width of seven.
    EXPECT_EQ(TSettingsManager::ZeroFilledText(83886, 7), "0083886");
    EXPECT_EQ(TSettingsManager::ZeroFilledText(5, 2), "05");
    EXPECT_EQ(TSettingsManager::ZeroFilledText(40, 4), "0040");
    // The width is a minimum: a number of eight digits keeps them all at width seven, as cutting
    // one off would send a different value.
    EXPECT_EQ(TSettingsManager::ZeroFilledText(12345678, 7), "12345678");
    TTempDir dir;
    TSettingsManager manager(dir.Path().string());
    EXPECT_EQ(manager.ZAccelMeanText(), "0083886");
    EXPECT_EQ(manager.RestTimeText(), "05");
    EXPECT_EQ(manager.SearchBackText(), "0040");
    // With no name set, the name field is still sent at its full width, as 32 spaces.
    EXPECT_EQ(manager.SurveyNameText(), std::string(32, ' '));
}

TEST(SettingsManager, ExpertOverridesGiveTheEffectiveValues)
{
    TTempDir dir;
    TSettingsManager manager(dir.Path().string());
    const auto operatorFlips = manager.GetSurveySettings().GetMeasurementSettings().GetFlipCount();
    // Storing an expert value is not enough to use it. The effective count stays the operator's
    // until the matching switch is turned on in the testing settings.
    manager.GetTestingSettings().GetSurveySettings().GetMeasurementSettings().SetFlipCount(4);
    EXPECT_EQ(manager.GetFlipCount(), operatorFlips);
    // The fifth argument switches the flip count override on; the flip plane test sets the fourth
    // instead and is otherwise the same call.
    manager.GetTestingSettings().Set(false, false, false, false, true, false, false, false, false, false, "999",
                                     false, "3", true, "1.0");
    EXPECT_EQ(manager.FlipCountText(), "004");
    // The override changes what the manager reports and leaves the operator's stored count alone,
    // so switching it off can bring that count back.
    EXPECT_EQ(manager.GetSurveySettings().GetMeasurementSettings().GetFlipCount(), operatorFlips);
}

TEST(SettingsManager, MeasurementTimeouts)
{
    TTempDir dir;
    TSettingsManager manager(dir.Path().string());
    ASSERT_TRUE(manager.GetSurveySettings().SetMeasurementType(9));
    // A guard for the numbers below, which hold for measurement type 9 with filter 8. If the
    // default filter changes, the test stops here instead of showing a puzzling timeout.
    ASSERT_EQ(manager.GetFilter(), 8);
    EXPECT_EQ(manager.WirelineMeasurementTimeout(), 491);
    EXPECT_EQ(manager.MemoryMeasurementTimeout(), 496);
}

TEST(SettingsManager, FlipPlaneOverrideCanBecomeUpToDate)
{
    TTempDir dir;
    TSettingsManager manager(dir.Path().string());
    auto& expert = manager.GetTestingSettings().GetSurveySettings().GetMeasurementSettings();
    ASSERT_TRUE(expert.SetFlipPlane(0));
    manager.GetTestingSettings().Set(false, false, false, true, false, false, false, false, false, false, "999",
                                     false, "3", true, "1.0");
    // What the settings updater fills from the tool's reply.
    auto& tool = manager.GetToolMeasurementSettings();
    // The tool's side is filled with the manager's own effective values, so after these calls the
    // flip plane is the one difference left between the two.
    ASSERT_TRUE(tool.SetBinCounts(manager.GetBin0Count(), manager.GetBin1Count(), manager.GetBin2Count(),
                                  manager.GetOptimalBin()));
    tool.SetFlipCount(manager.GetFlipCount());
    ASSERT_TRUE(tool.SetFilter(manager.GetFilter()));
    EXPECT_FALSE(manager.ToolSettingsUpToDate());
    // The flip plane does not come in with the values filled above. It counts as matching once it
    // is recorded as sent, and without this step the settings would stay out of date for good.
    manager.RecordToolFlipPlaneSent();
    EXPECT_TRUE(manager.ToolSettingsUpToDate());
    // One debug flag on the tool is enough to make the settings out of date again, with all the
    // measurement values still equal.
    manager.ToolGyroDebug = true;
    EXPECT_FALSE(manager.ToolSettingsUpToDate());
}

// The handshake's rule comes only from the file the INI names; a relative
// name is taken from the settings folder, and a fault leaves no rule at all.
TEST(SettingsManager, AccessRuleComesFromTheFileTheIniNames)
{
    // The hook must be in place before a manager is constructed, because the constructor's load of
    // the INI is what runs it.
    InstallAccessRuleLoading();
    struct TCase {
        const char* what;
        std::string iniValue;  // "" = no key
        std::string ruleText;  // written to "rule.txt" in the settings folder
        bool configured;
    };
    // All cases share this folder because the table needs the absolute path before the loop
    // starts. Each case therefore rewrites both files, so nothing is left from the one before.
    TTempDir dir;
    const std::string absolute = dir / "rule.txt";
    // A rule line is two numbers and their answer: 47 and 3 give 596. Lines starting with '#' are
    // skipped. In the "bad line" case the first line is good, and even so no rule may remain.
    const std::vector<TCase> cases = {
        {"relative name", "rule.txt", "# made-up rule\n47 3 596\n", true},
        {"absolute path", absolute, "47 3 596\n", true},
        {"no key", "", "47 3 596\n", false},
        {"missing file", "absent.txt", "47 3 596\n", false},
        {"bad line", "rule.txt", "47 3 596\n47 x 1\n", false},
        {"answer too large", "rule.txt", "47 3 1000\n", false},
        {"folder, not a file", ".", "47 3 596\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A rule that the case's file does not contain is installed first, so that a failed load
        // which merely kept the old table would be noticed.
        TToolAccessRule::Instance().SetTable({{{1, 1}, 1}});  // stale rule from before
        WriteFileBytes(absolute, c.ruleText);
        WriteFileBytes(dir / "ZD4KSettings.ini",
                       c.iniValue.empty() ? "[OptionSettings]\n" : "[OptionSettings]\nAccessRuleFile=" + c.iniValue + "\n");
        TSettingsManager manager(dir.Path().string());
        EXPECT_EQ(TToolAccessRule::Instance().IsConfigured(), c.configured);
        EXPECT_EQ(TToolAccessRule::Instance().Answer(47, 3).has_value(), c.configured);
        if (c.configured) {
            // The answer is read only when one is expected, as taking the value of an empty
            // optional is undefined.
            EXPECT_EQ(*TToolAccessRule::Instance().Answer(47, 3), 596);
        }
        EXPECT_FALSE(TToolAccessRule::Instance().Answer(1, 1).has_value()) << "the stale rule is gone";
    }
    // The rule and the hook outlive the test, so both are removed here; otherwise managers in
    // later tests would go on loading rule files.
    TToolAccessRule::Instance().Clear();
    TSettingsManager::SetIniLoadedHook(nullptr);
}

TEST(SettingsManager, AccessRuleFileNameSurvivesSaving)
{
    InstallAccessRuleLoading();
    TTempDir dir;
    WriteFileBytes(dir / "rules.txt", "5 5 1\n");
    {
        TSettingsManager first(dir.Path().string());
        first.GetOptionSettings().SetAccessRuleFile("rules.txt");
        first.SaveIni();
    }
    TSettingsManager second(dir.Path().string());
    // The name is saved as it was given, still relative, and is joined with the settings folder
    // when the path is asked for. The settings folder can thus be moved together with its rule
    // file.
    EXPECT_EQ(second.GetOptionSettings().GetAccessRuleFile(), "rules.txt");
    EXPECT_EQ(second.GetOptionSettings().AccessRuleFilePath(), (dir.Path() / "rules.txt").string());
    // The answer shows that the second manager loaded the rule on its own, from nothing but the
    // saved name: 5 and 5 give 1.
    EXPECT_EQ(TToolAccessRule::Instance().Answer(5, 5), 1);
    TToolAccessRule::Instance().Clear();
    TSettingsManager::SetIniLoadedHook(nullptr);
}
