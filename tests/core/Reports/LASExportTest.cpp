/*
 * Exports survey logs to LAS files and checks what a reader gets back from them, value by value
 * and byte by byte. A fixture builds one log of four stations plus a tie-in, settings and a
 * temporary directory; a test then adjusts the settings or the report set-up, exports, and parses
 * the bytes with a reader written for the tests, in several cases also with a second one that
 * follows lasio's rule. Settings have to be changed before the set-up is built, because the set-up
 * takes ready-made texts from them. Other tests call the column, heading and message functions
 * directly, without the fixture.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "core/Las/LASFile.h"
#include "core/Reports/LASExport.h"
#include "core/Settings/DisplaySettingsEx.h"
#include "core/Settings/OffsetSettings.h"
#include "core/Settings/SettingsManager.h"
#include "core/Settings/SurveySettings.h"
#include "core/Settings/TestingSettings.h"
#include "core/SurveyLogs/SurveyLogs.h"
#include "platform/Regional.h"
#include "tests/core/Reports/LasReader.h"
#include "tests/support/LasioRuleLasReader.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestAngles.h"

namespace {

using TNames = std::vector<std::string>;

// The fixture depths are in metres and most expected values in feet: 30.48 * FeetPerMetre is 100
// and 76.2 * FeetPerMetre is 250.
constexpr double FeetPerMetre = 1 / 0.3048;
// What a cell without a number reads back as: the depth of a station that has none, a comment, or
// a title with no column behind it.
constexpr double Null = -999.25;
// Half a unit of the last of two decimals, and a little for the binary fractions.
constexpr double TwoDecimals = 0.0051;
// The same allowance for the sensor curves, which are compared to four decimals: 0.00005 and a
// little.
constexpr double FourDecimals = 0.000051;

// One station in the units a person reads. MakeFixtureLogs multiplies the angles by Deg, while the
// depth goes in as it stands, in metres.
struct TFixtureStation {
    double depth;  // metres; TBaseStation::NotSetLength for none
    double inclination, azimuth;  // degrees
    const char* comment;
};

// Tie-in at 0; stations at 0, 100 ft and 250 ft and one without a depth,
// whose comments hold blanks, line breaks, a tab and nothing.
const TFixtureStation FixtureStations[] = {
    {0.0, 1.0, 45.0, ""},
    {30.48, 5.0, 50.0, "kick off  point"},
    {76.2, 12.5, 55.25, "line one\r\nline two\ttab"},
    {TBaseStation::NotSetLength, 13.0, 56.0, "no depth yet"},
};

// Builds the log as JSON and reads it into the logs. It returns void because the ASSERT macros
// leave by a plain return, which a function with a result cannot do.
void MakeFixtureLogs(TSurveyLogs& logs)
{
    TSurveyLog log(0x0000FF, "Well A");
    log.SetSettings(TSurveyLogStation(0, 0.5 * Deg, 10 * Deg), 0, 0, 0, 10, 0, 0x0000FF);
    TJson object = TJson::object();
    // The log writes its own settings and tie-in first, so that the stations can be appended to a
    // complete object instead of one spelled out by hand.
    log.WriteJson(object);
    int n = 0;
    for (const TFixtureStation& s : FixtureStations) {
        TSurveyLogStation station(s.depth, s.inclination * Deg, s.azimuth * Deg);
        station.SetComment(s.comment);
        // Counted up before its first use, so the stations carry n = 1 to 4. Each thus has an x
        // acceleration and a y rate of its own (0.1 to 0.4, and 1 to 4 degrees per hour), and a
        // mix-up of rows shows in the sensor curves.
        ++n;
        station.SetAccel({0.1 * n, 0.2, 0.97});
        station.SetGyro({12 * DegPerHour, n * DegPerHour, 9 * DegPerHour});
        TJson element = TJson::object();
        station.WriteJson(element);
        // Appended in table order, which is the order the rows of the exported file are later
        // compared in.
        object["Selected Stations"].push_back(element);
    }
    // Read as a survey file is, which keeps the station without a depth
    // apart from the one at depth 0.
    const TJson document = {{"Survey Logs", {{"Well A", object}}}};
    ASSERT_TRUE(logs.ReadJson(&document, 1));
    // The export works on the active log, so reading has to have made this one active.
    ASSERT_EQ(logs.GetActiveSurveyLogName(), "Well A");
    // The tie-in is not counted among the four. An exported file therefore has five data rows.
    ASSERT_EQ(logs.GetActiveStationCount(), 4);
}

// The tie-in, then the stations in the order the file holds them.
std::vector<TSurveyLogStation> FixtureRows(const TSurveyLogs& logs)
{
    // The name and number given here are placeholders that CopyActiveSurveyLog replaces. The check
    // is an EXPECT because this function returns a value.
    TSurveyLog copy(0, "");
    EXPECT_TRUE(logs.CopyActiveSurveyLog(copy));
    // The tie-in goes in first so that index i here is data row i of the file, and tests can walk
    // both lists with one index.
    std::vector<TSurveyLogStation> rows{copy.CopyTieInStation()};
    for (const TSurveyLogStation& station : copy.CopyStations()) rows.push_back(station);
    return rows;
}

// The set-up the report dialog hands over; the computed heading texts as it
// shows them, with the regional separator in force.
TReportSetup ReportSetup(EReportMode mode, const TSettingsManager& settings)
{
    // The texts below are made at the time of the call, from the settings and the decimal
    // separator then in force. A test that changes either must do so before calling, or it gets
    // the old texts.
    TReportSetup setup;
    setup.mode = mode;
    // Measured Depth is left out on purpose: the export puts it in front by itself, so title k of
    // this list, counted from 0, is column k + 1 of a data row.
    setup.displayedTitles = mode == EReportMode::Data
                                ? TNames{"Inclin", "Azimuth", "Dogleg Severity", "Comment"}
                                : TNames{"Gx", "Gt", "HER", "Delta Gt", "Delta HER", "Inclin"};
    setup.companyName = "ACME Drilling";
    setup.reportTitle = "Survey Report";
    setup.calculationMethod = "Minimum Curvature Method";
    // Gives "12.50" with a decimal point and "12,50" with a decimal comma; the separator test
    // relies on that difference.
    setup.verticalSectionPlane = qvp::FormatFixed(12.5, 2);
    setup.verticalSectionReference = "Wellhead";
    setup.rectangularCoordinatesReference = "Slot 3";
    setup.expectedGt = settings.GetTestingSettings().ExpectedGtText();
    setup.horizontalEarthRotation = settings.GetSurveySettings().HorizontalEarthRateText(4);
    setup.totalEarthRotation = TSurveySettings::EarthRateText(4);
    // The three panels cover three outcomes: Company fills a line the well section already has,
    // Rig Name becomes a new parameter line, and Start Depth meets a name the file already uses
    // and is numbered. The third panel is empty.
    setup.headerPanels = {THeaderFields{{"Company", "ACME"}, {"Rig Name", "R1"}}, THeaderFields{{"Start Depth", "X"}},
                          THeaderFields{}};
    return setup;
}

// Shared ground for the export tests. GoogleTest makes a new object for each test, so settings
// changed in one test do not reach the next, though they do carry over between the cases a test
// loops through.
class LASExport : public testing::Test {
protected:
    LASExport() : settings_(dir_.Path().string())
    {
        // The last three arguments are the inclination from the vertical (oil and gas), dip
        // counted positive downwards, and metric units. The fixture therefore starts with the
        // angle from the vertical and with feet.
        settings_.GetDisplaySettings().SetDisplayOptions(2, true, false, false);
        // The horizontal earth rate follows from the latitude: 15.0411 * cos(52.5 degrees) =
        // 9.1564 degrees per hour, the value the quality-control test expects.
        settings_.GetSurveySettings().SetLatitudeText("52.5");
        // A failed ASSERT in there returns from that function alone, but GoogleTest does not run
        // the test body after a fatal failure in the constructor, so no test goes on with a
        // half-built log.
        MakeFixtureLogs(logs_);
    }

    // The bytes of a file exported with the set-up.
    std::string Export(const TReportSetup& setup, const std::string& name = "out.las")
    {
        // A test that exports twice passes two names, so that both files can stand in the one
        // temporary directory.
        const auto path = dir_.Path() / name;
        // EXPECT and not ASSERT, since the function returns a string. If writing fails, the test
        // goes on with whatever the read gives and may report further failures that follow from
        // this one.
        EXPECT_EQ(CreateLASFile(path, setup, logs_, settings_), ELASExport::Written);
        return ReadFileBytes(path);
    }

    // Has to be declared before settings_: members are initialised in the order of declaration,
    // and settings_ is constructed from this directory's path. Destruction runs the other way, so
    // the directory outlives the settings.
    TTempDir dir_;
    TSettingsManager settings_;
    TSurveyLogs logs_;
};

// Each changed text in one line: field: "given" -> "written".
TNames Told(const std::vector<TLASChangedText>& changed)
{
    // Raw texts with a plain "->", nothing escaped or shortened, so a comparison sees exactly what
    // the export recorded. LASWrittenMessage, by contrast, escapes and cuts the texts it quotes.
    TNames told;
    for (const TLASChangedText& c : changed) told.push_back(c.field + ": \"" + c.given + "\" -> \"" + c.written + "\"");
    return told;
}

// Finds the line by section and mnemonic and compares its other three parts. Lines made from
// header fields share the mnemonic "*", so tests look those up by position, value or description
// instead.
void ExpectLine(const TLasRead& las, char section, const std::string& mnemonic, const std::string& unit,
                const std::string& value, const std::string& description)
{
    // Without this trace a failure would name only the lines in this helper, not the LAS line it
    // was called for.
    SCOPED_TRACE(std::string("~") + section + " " + mnemonic);
    const TLasReadLine& line = las.Line(section, mnemonic);
    EXPECT_EQ(line.unit, unit);
    EXPECT_EQ(line.value, value);
    EXPECT_EQ(line.description, description);
}

}  // namespace

TEST_F(LASExport, DataModeFileReadsBackThroughAnIndependentReader)
{
    const TLasRead las = ReadLas(Export(ReportSetup(EReportMode::Data, settings_)));

    // The range spans the stations that have a depth, 0 to 76.2 m or 250.00 ft. The station
    // without one does not pull either end to the null value.
    ExpectLine(las, 'W', "STRT", "FT", "0.00", "START DEPTH");
    ExpectLine(las, 'W', "STOP", "FT", "250.00", "STOP DEPTH");
    // In a LAS file a step of zero means uneven spacing, and these stations lie 100 ft and then
    // 150 ft apart.
    ExpectLine(las, 'W', "STEP", "FT", "0.0", "DEPTH INCREMENT");
    ExpectLine(las, 'W', "NULL", "", "-999.25", "NULL VALUE");
    // COMP occurs in two sections with different sources: here it holds the header field Company,
    // while in the parameter section below it holds the company name of the set-up.
    ExpectLine(las, 'W', "COMP", "", "ACME", "COMPANY");

    EXPECT_EQ(las.Mnemonics('C'), (TNames{"MD", "INCLIN", "AZIM", "DLS", "COMM"}));
    ExpectLine(las, 'C', "MD", "FT", "", "MEASURED DEPTH");
    ExpectLine(las, 'C', "INCLIN", "DEG", "", "INCLINATION");
    ExpectLine(las, 'C', "AZIM", "DEG", "", "TRUE AZIMUTH");
    ExpectLine(las, 'C', "DLS", "DEG/100FT", "", "DOGLEG SEVERITY");
    ExpectLine(las, 'C', "COMM", "", "", "STATION COMMENT");

    // Six lines come from the set-up. The two "*" lines after them are the header fields that
    // found no well line to fill, Rig Name and Start Depth.
    EXPECT_EQ(las.Mnemonics('P'), (TNames{"CALC", "VERT", "COMP", "TITL", "RECT", "RREF", "*", "*"}));
    ExpectLine(las, 'P', "CALC", "", "Minimum Curvature Method", "CALCULATION METHOD");
    ExpectLine(las, 'P', "VERT", "", "12.50", "VERTICAL SECTION");
    ExpectLine(las, 'P', "COMP", "", "ACME Drilling", "COMPANY");
    ExpectLine(las, 'P', "TITL", "", "Survey Report", "REPORT TITLE");
    ExpectLine(las, 'P', "RECT", "", "Wellhead", "VERTICAL SECTION REFERENCE");
    ExpectLine(las, 'P', "RREF", "", "Slot 3", "RECTANGULAR REFERENCE COORDINATES");
    const auto& parameters = las.sections.at('P');
    // Both "*" lines have the same mnemonic, so they are checked by their place after the six
    // lines of the set-up.
    EXPECT_EQ(parameters[6].unit, "*");
    EXPECT_EQ(parameters[6].value, "R1");
    EXPECT_EQ(parameters[6].description, "RIG NAME");
    EXPECT_EQ(parameters[7].unit, "*");
    EXPECT_EQ(parameters[7].value, "X");
    // The well section's start depth has the field's name.
    EXPECT_EQ(parameters[7].description, "START DEPTH 2");

    // The tie-in, the stations at 0, 100 and 250 ft, and the one without a depth.
    const std::vector<TSurveyLogStation> stations = FixtureRows(logs_);
    // The tie-in and four stations. It is an ASSERT because the loop indexes depths and stations
    // by the number of rows.
    ASSERT_EQ(las.rows.size(), 5u);
    const double depths[] = {0, 0, 100, 250, Null};
    for (std::size_t i = 0; i < las.rows.size(); ++i) {
        SCOPED_TRACE(i);
        const std::vector<double>& row = las.rows[i];
        const TSurveyLogStation& station = stations[i];
        EXPECT_NEAR(row[0], depths[i], TwoDecimals);
        // A station without a depth has no length to convert; its row is covered by the null value
        // in the table above.
        if (station.IsDepthSet()) {
            EXPECT_NEAR(row[0], station.GetDepth() * FeetPerMetre, TwoDecimals);
        }
        EXPECT_NEAR(row[1], station.GetInclination() / Deg, TwoDecimals);
        EXPECT_NEAR(row[2], station.GetAzimuth() / Deg, TwoDecimals);
        // A metric file gives the dogleg per 30 m, this one per 100 ft, which is 30.48 m. The
        // value is therefore scaled by 30.48 / 30 = 1.016, so that 3.00 degrees per 30 m would be
        // written as 3.05.
        EXPECT_NEAR(row[3], station.GetDogLeg() / Deg * 30.48 / 30, TwoDecimals);
        // A data row holds numbers, so the Comment column has the null value in it and the texts
        // themselves go to the other section, checked at the end.
        EXPECT_EQ(row[4], Null);
    }
    EXPECT_NEAR(las.rows[0][1], 0.5, TwoDecimals);  // the tie-in's own angles
    // Row 2 is the second station, at 100 ft. Rows 0 and 1 both have depth 0, so the angles are
    // what tells the tie-in (0.5) from the first station (1.0).
    EXPECT_NEAR(las.rows[2][1], 5.0, TwoDecimals);
    // Guards the comparison in the loop, which would also hold if each dogleg were zero on both
    // sides.
    EXPECT_GT(las.rows[3][3], 0.0);

    // One line per comment, with the depth in front. The station at depth 0 has an empty comment
    // and gets no line; a CR and LF become two blanks, a tab becomes one, and the two blanks typed
    // in "kick off  point" stay two.
    EXPECT_EQ(las.other, (TNames{"0.00 Tie In Station", "100.00 kick off  point", "250.00 line one  line two tab",
                                 "-999.25 no depth yet"}));
}

// The operator's texts come back from the standard's reader and from the
// reader of lasio's rule as typed (a '~', a time's colon, a ';'), or as the
// export says it wrote them: no text reads as another number or sign
// without the operator being told.
TEST_F(LASExport, TextsReadBackAsTypedOrAsTheExportSaysItWroteThem)
{
    TReportSetup setup = ReportSetup(EReportMode::Data, settings_);
    // The texts below mix colons the export replaces, after a word or a plain number, with one it
    // keeps, between the hour and minute of 08:30. The '~' and ';' are marks a LAS reader could
    // take for a section or a break, and they have to come through unchanged.
    setup.reportTitle = "Survey: run 2 / 3";
    setup.companyName = "ACME; Drilling ~ East";
    setup.headerPanels = {THeaderFields{{"Rig: Name", "Rig 7: North"}, {"Wave", "~5 m"}},
                          THeaderFields{{"Date", "2024-05-06 08:30"}}, THeaderFields{{"Run:", ""}}};
    const auto path = dir_.Path() / "texts.las";
    std::vector<TLASChangedText> changed;
    ASSERT_EQ(CreateLASFile(path, setup, logs_, settings_, &changed), ELASExport::Written);
    const std::string bytes = ReadFileBytes(path);
    const TLasRead las = ReadLas(bytes);
    ExpectLine(las, 'P', "TITL", "", "Survey\xA6 run 2 / 3", "REPORT TITLE");
    ExpectLine(las, 'P', "COMP", "", "ACME; Drilling ~ East", "COMPANY");
    // Date fills the well section's own line, and the colon of the time survives in it.
    ExpectLine(las, 'W', "DATE", "", "2024-05-06 08:30", "DATE");
    const auto& parameters = las.sections.at('P');
    // Six lines of the set-up and three new ones: Rig: Name, Wave and Run:. Date is not among them
    // because it went to the well section.
    ASSERT_EQ(parameters.size(), 9u);
    EXPECT_EQ(parameters[6].value, "Rig 7\xA6 North");
    EXPECT_EQ(parameters[6].description, "RIG\xA6 NAME");
    EXPECT_EQ(parameters[7].value, "~5 m");
    EXPECT_EQ(parameters[7].description, "WAVE");
    // A field with an empty value still gets its line, so its name is not lost.
    EXPECT_EQ(parameters[8].value, "");
    EXPECT_EQ(parameters[8].description, "RUN\xA6");
    const lasread::TLasioRuleLas outside = lasread::ReadLasLasioRule(bytes);
    const std::vector<lasread::TLasioRuleLine> outsideParameters = outside.Lines('P');
    // The loop below indexes both lists by one count, so a difference in length has to stop the
    // test here.
    ASSERT_EQ(outsideParameters.size(), parameters.size());
    for (std::size_t n = 0; n < parameters.size(); ++n) {
        EXPECT_EQ(outsideParameters[n].value, parameters[n].value) << n;
        EXPECT_EQ(outsideParameters[n].description, parameters[n].description) << n;
    }
    // Taken by position, 13 being where DATE stands in the well section; at() throws if the
    // section is shorter.
    EXPECT_EQ(outside.Lines('W').at(13).value, "2024-05-06 08:30");
    EXPECT_EQ(outside.rows.size(), 5u);
    EXPECT_EQ(las.rows.size(), 5u);
    // Exactly the texts read otherwise than typed are told, by the field the
    // operator typed them in, with what a reader gets.
    EXPECT_EQ(Told(changed), (TNames{
                                 "Report Title: \"Survey: run 2 / 3\" -> \"Survey\u00A6 run 2 / 3\"",
                                 "Rig: Name: \"Rig 7: North\" -> \"Rig 7\u00A6 North\"",
                                 "Rig: Name (as named in the file): \"RIG: NAME\" -> \"RIG\u00A6 NAME\"",
                                 "Run: (as named in the file): \"RUN:\" -> \"RUN\u00A6\"",
                                 "Comment at 250.00 ft: \"line one\r\nline two\ttab\" -> \"line one  line two tab\"",
                             }));
}

// After writing, the operator is told the file was written and, one line
// each, every text it holds otherwise than typed: by the field it was typed
// in, as typed and as written, each text apart even where two are written
// alike; then only the rules that changed them.
TEST_F(LASExport, WrittenMessageNamesEachChangedTextByItsFieldAndOnlyTheRulesApplied)
{
    // A case gives the fields of the first panel and the exact end of the message, so wording,
    // order and the lone CR line breaks are all compared.
    struct TCase {
        const char* name;
        THeaderFields fields;
        const char* told;  // after "The LAS file <path> was written."
    };
    const TCase cases[] = {
        {"texts written alike",
         {{"Well", "\u03B1-7"}, {"Field", "\u03B2-7"}, {"Location", "?-7"}},
         " 2 texts in it differ from what was typed:\r"
         "\rWell: \"\u03B1-7\" \u2192 \"?-7\""
         "\rField: \"\u03B2-7\" \u2192 \"?-7\"\r"
         "\rA character the file cannot hold (it holds Western European characters only) is written as '?'."},
        {"nothing changed", {{"Location", "Block 7 ~5 km N; 08:30"}}, ""},
        {"one rule",
         {{"Location", "Block 7: North"}},
         " 1 text in it differs from what was typed:\r"
         "\rLocation: \"Block 7: North\" \u2192 \"Block 7\u00A6 North\"\r"
         "\rA colon that is not a time's (as in 08:30) is written as '\u00A6': programs reading LAS files would end "
         "the text at it."},
        {"names written alike",
         {{"\u03A9", "omega value"}, {"\u0416", "zhe value"}},
         " 2 texts in it differ from what was typed:\r"
         "\r\u03A9 (as named in the file): \"\u03A9\" \u2192 \"?\""
         "\r\u0416 (as named in the file): \"\u0416\" \u2192 \"? 2\"\r"
         "\rA character the file cannot hold (it holds Western European characters only) is written as '?'."
         "\rA header field named as a line before it is written under its name and a number, so that each value "
         "keeps a line of its own."},
        {"a long text quoted from a little before its change, cut short",
         {{"Location",
           "Block 7 north of the river crossing, by the old road: 5 km east of the camp, pr\u00E8s du "
           "puits"}},
         " 1 text in it differs from what was typed:\r"
         "\rLocation: \"...the old road: 5 km east of the camp, pr...\" \u2192 "
         "\"...the old road\u00A6 5 km east of the camp, pr...\"\r"
         "\rA colon that is not a time's (as in 08:30) is written as '\u00A6': programs reading LAS files would end "
         "the text at it."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TReportSetup setup = ReportSetup(EReportMode::Data, settings_);
        // Leaves out the Comment title. The fixture's comment with a line break and a tab would
        // otherwise be written changed and add an entry to each message.
        setup.displayedTitles = {"Inclin", "Azimuth"};
        // Replaces the fixture's panels, whose Start Depth would be numbered and so be listed as a
        // change too.
        setup.headerPanels = {c.fields, THeaderFields{}, THeaderFields{}};
        const std::string path = (dir_.Path() / "told.las").string();
        std::vector<TLASChangedText> changed;
        ASSERT_EQ(CreateLASFile(path, setup, logs_, settings_, &changed), ELASExport::Written);
        EXPECT_EQ(LASWrittenMessage(path, changed), "The LAS file " + path + " was written." + c.told);
    }
}

// Header fields whose names the file would hold alike, or alike a line of
// the export's own, each keep a line: every value the operator typed reads
// back once, and a name written otherwise is told by the field it was typed
// in.
TEST_F(LASExport, EveryHeaderFieldKeepsALineOfItsOwn)
{
    // A value and the name it has to stand under. Values are chosen to occur once in the file, so
    // a value identifies its line whatever name the export gave it.
    struct TLine {
        std::string description, value;  // as read back
    };
    struct TCase {
        const char* name;
        THeaderFields fields;
        std::vector<TLine> lines;
        TNames told;
    };
    // In the third case the settings' own lines are listed beside the fields of the same name: the
    // setting keeps the plain name and its value, and the field gets the number 2.
    const TCase cases[] = {
        {"names alike but for case",
         {{"Location", "Block 7, North ~5 km"}, {"location", "lower location"}},
         {{"LOCATION", "Block 7, North ~5 km"}, {"LOCATION 2", "lower location"}},
         {"location (as named in the file): \"LOCATION\" -> \"LOCATION 2\""}},
        {"names the file holds alike",
         {{"\u03A9", "omega value"}, {"\u0416", "zhe value"}},
         {{"?", "omega value"}, {"? 2", "zhe value"}},
         {"\u03A9 (as named in the file): \"\u03A9\" -> \"?\"",
          "\u0416 (as named in the file): \"\u0416\" -> \"? 2\""}},
        {"the name of a setting's line",
         {{"Report Title", "Final"}, {"Calculation Method", "By hand"}},
         {{"REPORT TITLE", "Survey Report"},
          {"REPORT TITLE 2", "Final"},
          {"CALCULATION METHOD", "Minimum Curvature Method"},
          {"CALCULATION METHOD 2", "By hand"}},
         {"Report Title (as named in the file): \"REPORT TITLE\" -> \"REPORT TITLE 2\"",
          "Calculation Method (as named in the file): \"CALCULATION METHOD\" -> \"CALCULATION METHOD 2\""}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TReportSetup setup = ReportSetup(EReportMode::Data, settings_);
        setup.displayedTitles = {"Inclin", "Azimuth"};
        setup.headerPanels = {c.fields, THeaderFields{}, THeaderFields{}};
        const auto path = dir_.Path() / "apart.las";
        std::vector<TLASChangedText> changed;
        ASSERT_EQ(CreateLASFile(path, setup, logs_, settings_, &changed), ELASExport::Written);
        const TLasRead las = ReadLas(ReadFileBytes(path));
        // Collects the names of the lines with this value from both sections a field can land in.
        // Comparing with a list of one entry fails if the value is missing, doubled or under
        // another name.
        for (const TLine& expected : c.lines) {
            SCOPED_TRACE(expected.value);
            std::vector<std::string> descriptions;
            for (const char section : {'W', 'P'})
                for (const TLasReadLine& line : las.sections.at(section))
                    if (line.value == expected.value) descriptions.push_back(line.description);
            EXPECT_EQ(descriptions, TNames{expected.description});
        }
        EXPECT_EQ(Told(changed), c.told);
    }
}

// A LAS name as readers compare names, letter case aside: the Windows-1252
// bytes with each small letter as its capital.
std::string NameCase(std::string bytes)
{
    for (char& c : bytes) {
        // Where plain char is signed, a byte such as 0xEA is negative and would fail the
        // comparison with 0xE0 below.
        const auto b = static_cast<unsigned char>(c);
        // In Windows-1252 the accented small letters lie 0x20 above their capitals, so 0xEA
        // becomes 0xCA. 0xF7 is the division sign, not a letter, and has to stay; 0xFF is left out
        // because its capital is not 0x20 below it.
        if ((b >= 'a' && b <= 'z') || (b >= 0xE0 && b <= 0xFE && b != 0xF7)) c = static_cast<char>(b - 0x20);
    }
    return bytes;
}

// Every header field whose name another line of the file has, in any section
// and letter case aside, is written under a name no other line has: the later
// one numbered, each told by the field it was typed in, and two fields of one
// name told apart in the message by that number.
TEST_F(LASExport, EveryNameThatCollidesInTheFileIsNumberedAndTold)
{
    // The two rules are std::string objects so that the cases can join them to their literals with
    // '+'.
    const std::string numbered =
        "\rA header field named as a line before it is written under its name and a number, "
        "so that each value keeps a line of its own.";
    const std::string codePage =
        "\rA character the file cannot hold (it holds Western European characters only) is written as '?'.";
    struct TCase {
        const char* name;
        std::array<THeaderFields, 3> panels;
        std::vector<std::pair<std::string, std::string>> lines;  // value and name as read back
        std::string told;                                        // after "The LAS file <path> was written."
    };
    const TCase cases[] = {
        {"two fields named Well",
         {THeaderFields{{"Well", "A-1"}}, THeaderFields{{"Well", "A-2"}}, {}},
         {{"A-1", "WELL"}, {"A-2", "WELL 2"}},
         " 1 text in it differs from what was typed:\r"
         "\rWell (as named in the file): \"WELL\" \u2192 \"WELL 2\"\r" +
             numbered},
        {"Location, location, LOCATION",
         {THeaderFields{{"Location", "L1"}, {"location", "L2"}}, {}, THeaderFields{{"LOCATION", "L3"}}},
         {{"L1", "LOCATION"}, {"L2", "LOCATION 2"}, {"L3", "LOCATION 3"}},
         " 2 texts in it differ from what was typed:\r"
         "\rlocation (as named in the file): \"LOCATION\" \u2192 \"LOCATION 2\""
         "\rLOCATION (as named in the file): \"LOCATION\" \u2192 \"LOCATION 3\"\r" +
             numbered},
        {"the name of a line of the export's own, in each section",
         {THeaderFields{{"Start Depth", "S"}, {"Inclination", "I"}}, THeaderFields{{"Loc", "P"}},
          THeaderFields{{"Expected Gt", "G"}}},
         {{"S", "START DEPTH 2"}, {"I", "INCLINATION 2"}, {"P", "LOC 2"}, {"G", "EXPECTED GT 2"}},
         " 4 texts in it differ from what was typed:\r"
         "\rStart Depth (as named in the file): \"START DEPTH\" \u2192 \"START DEPTH 2\""
         "\rInclination (as named in the file): \"INCLINATION\" \u2192 \"INCLINATION 2\""
         "\rLoc (as named in the file): \"LOC\" \u2192 \"LOC 2\""
         "\rExpected Gt (as named in the file): \"EXPECTED GT\" \u2192 \"EXPECTED GT 2\"\r" +
             numbered},
        {"letter case aside beyond ASCII",
         {THeaderFields{{"For\u00EAt", "F1"}, {"FOR\u00CAT", "F2"}}, {}, {}},
         {{"F1", "FOR\xEAT"}, {"F2", "FOR\xCAT 2"}},
         " 1 text in it differs from what was typed:\r"
         "\rFOR\u00CAT (as named in the file): \"FOR\u00CAT\" \u2192 \"FOR\u00CAT 2\"\r" +
             numbered},
        {"a number another field took",
         {THeaderFields{{"Rig Name", "R1"}, {"Rig Name 2", "R2"}}, THeaderFields{{"Rig Name", "R3"}}, {}},
         {{"R1", "RIG NAME"}, {"R2", "RIG NAME 2"}, {"R3", "RIG NAME 3"}},
         " 1 text in it differs from what was typed:\r"
         "\rRig Name (as named in the file): \"RIG NAME\" \u2192 \"RIG NAME 3\"\r" +
             numbered},
        {"two fields of one name, both values changed",
         {THeaderFields{{"Well", "\u03B1-1"}}, THeaderFields{{"Well", "\u03B1-2"}}, {}},
         {{"?-1", "WELL"}, {"?-2", "WELL 2"}},
         " 3 texts in it differ from what was typed:\r"
         "\rWell: \"\u03B1-1\" \u2192 \"?-1\""
         "\rWell 2: \"\u03B1-2\" \u2192 \"?-2\""
         "\rWell (as named in the file): \"WELL\" \u2192 \"WELL 2\"\r" +
             codePage + numbered},
        {"names alike but for the blanks around them",
         {THeaderFields{{"Well ", "W1"}}, THeaderFields{{" well", "W2"}}, THeaderFields{{"Well", "W3"}}},
         {{"W1", "WELL 2"}, {"W2", "WELL 3"}, {"W3", "WELL"}},
         " 2 texts in it differ from what was typed:\r"
         "\rWell  (as named in the file): \"WELL \" \u2192 \"WELL 2\""
         "\r well (as named in the file): \" WELL\" \u2192 \"WELL 3\"\r" +
             numbered},
        {"no name twice",
         {THeaderFields{{"Rig Name", "R1"}, {"Well", "W1"}}, {}, {}},
         {{"R1", "RIG NAME"}, {"W1", "WELL"}},
         ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The quality-control mode's own lines each have a name of their own.
        TReportSetup setup = ReportSetup(EReportMode::QualityControl, settings_);
        // Inclin also gives the file its INCLINATION curve, the line that the header field
        // Inclination collides with in the third case.
        setup.displayedTitles = {"Inclin", "Azimuth"};
        setup.headerPanels = c.panels;
        const std::string path = (dir_.Path() / "names.las").string();
        std::vector<TLASChangedText> changed;
        ASSERT_EQ(CreateLASFile(path, setup, logs_, settings_, &changed), ELASExport::Written);
        EXPECT_EQ(LASWrittenMessage(path, changed), "The LAS file " + path + " was written." + c.told);
        const std::string bytes = ReadFileBytes(path);
        const TLasRead las = ReadLas(bytes);
        // Each field's value on one line, under the name expected, read alike by lasio's rule.
        const lasread::TLasioRuleLas outside = lasread::ReadLasLasioRule(bytes);
        for (const auto& [value, name] : c.lines) {
            SCOPED_TRACE(value);
            // Two lists, one for each reader: a name that only one of them reads correctly would
            // still fail.
            TNames names, outsideNames;
            for (const char section : {'W', 'P'}) {
                for (const TLasReadLine& line : las.sections.at(section))
                    if (line.value == value) names.push_back(line.description);
                for (const lasread::TLasioRuleLine& line : outside.Lines(section))
                    if (line.value == value) outsideNames.push_back(line.description);
            }
            EXPECT_EQ(names, TNames{name});
            EXPECT_EQ(outsideNames, TNames{name});
        }
        // No other line of any header section has a field's name, as a
        // mnemonic or a description ("*" stands for no mnemonic).
        std::map<std::string, int> named;
        // The version and curve sections are included because a field's name may not repeat one of
        // their names either, though no field is written there.
        for (const char section : {'V', 'W', 'C', 'P'}) {
            for (const TLasReadLine& line : las.sections.at(section)) {
                // A set, so that a line whose mnemonic and description are the same word, such as
                // DATE, counts once and not as a collision with itself.
                std::set<std::string> own{NameCase(line.description)};
                if (line.mnemonic != "*") own.insert(NameCase(line.mnemonic));
                for (const std::string& name : own) ++named[name];
            }
        }
        // Exactly 1 means the field's own line. A name missing from the file gives 0, since the
        // map's operator[] adds it with that value, and fails as well.
        for (const auto& [value, name] : c.lines) EXPECT_EQ(named[NameCase(name)], 1) << name;
    }
}

// The message keeps a line for each text: a field's name, the texts it
// quotes and the file's name show their tabs, line breaks and other control
// characters as escapes.
TEST_F(LASExport, TheMessageEscapesEveryTextItQuotes)
{
    TReportSetup setup = ReportSetup(EReportMode::QualityControl, settings_);
    setup.displayedTitles = {"Inclin", "Azimuth"};
    // Beside tab, line feed and colon, this uses U+2028, U+2029 and U+0085, which some text
    // controls also break lines at. The file cannot hold them, so they come under the '?' rule and
    // not under the one for line breaks.
    setup.headerPanels = {THeaderFields{{"Rig\tName\nTwo", "a:b"}, {"Pad\u2028North\u0085", "c\u2029d"}}, {}, {}};
    // The path itself has a line feed and a tab in it, so the test needs a file system that
    // accepts control characters in names.
    const std::string path = (dir_.Path() / "line\nbreak\t.las").string();
    std::vector<TLASChangedText> changed;
    ASSERT_EQ(CreateLASFile(path, setup, logs_, settings_, &changed), ELASExport::Written);
    const std::string message = LASWrittenMessage(path, changed);
    // The path as the message shows it: a backslash and a letter in place of each control
    // character.
    const std::string shownPath = (dir_.Path() / "line\\nbreak\\t.las").string();
    // For each field the change to its value comes before the change to its name, and the rules
    // follow after the list, each stated once.
    EXPECT_EQ(
        message,
        "The LAS file " + shownPath +
            " was written. 4 texts in it differ from what was typed:\r"
            "\rRig\\tName\\nTwo: \"a:b\" \u2192 \"a\u00A6b\""
            "\rRig\\tName\\nTwo (as named in the file): \"RIG\\tNAME\\nTWO\" \u2192 \"RIG NAME TWO\""
            "\rPad\\u2028North\\u0085: \"c\\u2029d\" \u2192 \"c?d\""
            "\rPad\\u2028North\\u0085 (as named in the file): \"PAD\\u2028NORTH\\u0085\" \u2192 \"PAD?NORTH?\"\r"
            "\rA colon that is not a time's (as in 08:30) is written as '\u00A6': programs reading LAS files would "
            "end the text at it."
            "\rA line break or tab is written as a blank."
            "\rA character the file cannot hold (it holds Western European characters only) is written as '?'.");
    // A plain CR is not in this list because the message itself uses it to separate its lines.
    for (const char* breaking : {"\n", "\t", "\u2028", "\u2029", "\u0085"})
        EXPECT_EQ(message.find(breaking), std::string::npos) << message;
}

// However many texts changed, the message lists a few and counts the rest.
TEST(LASExportMessage, ListsAFewChangedTextsAndCountsTheRest)
{
    // The changes are made up here, so no log or export is needed to get a long list.
    std::vector<TLASChangedText> changed;
    for (int n = 1; n <= 10; ++n)
        changed.push_back(
            {"Field " + std::to_string(n), "a:" + std::to_string(n), "a\u00A6" + std::to_string(n), LASChange::Colon});
    const std::string message = LASWrittenMessage("/data/w.las", changed);
    // With ten changes the first eight are listed and "2 more" stands for the rest. The two CRs at
    // the end show that the rules follow after a blank line.
    EXPECT_NE(message.find("\rField 8: \"a:8\" \u2192 \"a\u00A68\"\r... and 2 more texts changed.\r\r"),
              std::string::npos)
        << message;
    EXPECT_EQ(message.find("Field 9"), std::string::npos) << message;
}

TEST_F(LASExport, QualityControlModeHasItsParametersAndCorrectedDescriptions)
{
    // Sets the expected Gt to 1.002. This has to come before ReportSetup, which copies the
    // expected Gt as text into the set-up, here as 1.0020.
    settings_.GetTestingSettings().Set(false, false, false, false, false, false, false, false, false, false, "999",
                                       false, "3", true, "1.002");
    const TLasRead las = ReadLas(Export(ReportSetup(EReportMode::QualityControl, settings_)));

    // The titles Gx, Gt, HER, Delta Gt and Delta HER appear under these mnemonics, in the order
    // displayed, after the depth.
    EXPECT_EQ(las.Mnemonics('C'), (TNames{"MD", "RAWGX", "RAWGT", "RAWWT", "DELTGT", "DELTWT", "INCLIN"}));
    ExpectLine(las, 'C', "RAWGX", "", "", "RAW ACCEL GX");
    ExpectLine(las, 'C', "RAWGT", "", "", "RAW ACCEL GT");
    ExpectLine(las, 'C', "RAWWT", "", "", "RAW GYRO WT");
    // The descriptions give the direction of the difference, expected minus measured; the row
    // checks below use the same sign.
    ExpectLine(las, 'C', "DELTGT", "", "", "EXPECTED GT - RAW ACCEL GT");
    ExpectLine(las, 'C', "DELTWT", "", "", "HORIZONTAL EARTH RATE - RAW GYRO WT");

    // This mode has five parameters of its own. Company, report title and the two references
    // belong to the Data mode and do not appear.
    EXPECT_EQ(las.Mnemonics('P'), (TNames{"CALC", "VERT", "GT", "HER", "TER", "*", "*"}));
    ExpectLine(las, 'P', "GT", "", "1.0020", "EXPECTED GT");
    // 15.0410672 deg/h, and its part at 52.5 deg latitude.
    ExpectLine(las, 'P', "HER", "", "9.1564", "HORIZONTAL EARTH ROTATION");
    ExpectLine(las, 'P', "TER", "", "15.0411", "TOTAL EARTH ROTATION");

    const std::vector<TSurveyLogStation> stations = FixtureRows(logs_);
    ASSERT_EQ(las.rows.size(), 5u);
    // Worked out in full precision rather than taken from the rounded header text, whose own
    // rounding could use up the tolerance of the four-decimal comparison.
    const double horizontalRate = std::cos(52.5 * Deg) * 15.041067178670318;
    for (std::size_t i = 0; i < las.rows.size(); ++i) {
        SCOPED_TRACE(i);
        const std::vector<double>& row = las.rows[i];
        const TSurveyLogStation& station = stations[i];
        const auto accel = station.GetAccel();
        const auto gyro = station.GetGyro();
        // Gt is the length of the acceleration vector. For the first station it is sqrt(0.01 +
        // 0.04 + 0.9409) = 0.9954, so the Delta Gt expected for it is 1.002 - 0.9954 = 0.0066.
        const double gt = std::sqrt(accel[0] * accel[0] + accel[1] * accel[1] + accel[2] * accel[2]);
        // Likewise the length of the gyro vector, in degrees per hour: sqrt(144 + 1 + 81) =
        // 15.0333 for the first station, which gives a Delta HER of 9.1564 - 15.0333 = -5.8769.
        const double rate = std::sqrt(gyro[0] * gyro[0] + gyro[1] * gyro[1] + gyro[2] * gyro[2]) / DegPerHour;
        EXPECT_NEAR(row[1], accel[0], FourDecimals);
        EXPECT_NEAR(row[2], gt, FourDecimals);
        EXPECT_NEAR(row[3], rate, FourDecimals);
        EXPECT_NEAR(row[4], 1.002 - gt, FourDecimals);
        EXPECT_NEAR(row[5], horizontalRate - rate, FourDecimals);
        EXPECT_NEAR(row[6], station.GetInclination() / Deg, TwoDecimals);
    }
    EXPECT_EQ(las.rows[0][0], 0.0);  // the tie-in row comes first here too
    // The tie-in was given no sensor readings, so its Gt is zero, while the first station, also at
    // depth 0, has an x acceleration of 0.1. This fixes the order of the two rows.
    EXPECT_EQ(las.rows[0][2], 0.0);
    EXPECT_NEAR(las.rows[1][1], 0.1, FourDecimals);
    // The comments go into the file only with the Comment column, which this mode's titles do not
    // include.
    EXPECT_TRUE(las.other.empty());
}

TEST_F(LASExport, ACommaDecimalSeparatorGivesTheSameBytes)
{
    for (const EReportMode mode : {EReportMode::Data, EReportMode::QualityControl}) {
        SCOPED_TRACE(mode == EReportMode::Data ? "Data" : "QualityControl");
        // Exported before the separator is overridden, as the reference for the bytes.
        const std::string dotted = Export(ReportSetup(mode, settings_), "dot.las");
        qvp::TDecimalSeparatorOverride comma(',');
        // Built anew under the override, because the texts in the set-up are formatted when it is
        // made. Reusing the earlier set-up would leave nothing regional to convert.
        const TReportSetup setup = ReportSetup(mode, settings_);
        ASSERT_EQ(setup.verticalSectionPlane, "12,50");  // the texts really are regional here
        // Equal bytes mean that the "12,50" from the set-up and the numbers the export formats
        // itself both end up with a decimal point.
        EXPECT_EQ(Export(setup, "comma.las"), dotted);
    }
}

TEST_F(LASExport, WithoutAnActiveLogNoFileIsWritten)
{
    // Newly made and given no log, so there is none active to export.
    TSurveyLogs none;
    const auto path = dir_.Path() / "none.las";
    EXPECT_EQ(CreateLASFile(path, ReportSetup(EReportMode::Data, settings_), none, settings_), ELASExport::NoActiveLog);
    // The missing log has to be noticed before the file is opened, or an empty one would be left
    // behind.
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_STREQ(NoActiveLogLASMessage, "No active survey log: no LAS file was written.");

    TLASFile file;
    EXPECT_FALSE(FillLASData(file, {"Measured Depth"}, none, settings_));
    // A refused fill leaves the file object as it was: its text equals that of a newly made one.
    EXPECT_EQ(file.Text(), TLASFile().Text());
}

TEST_F(LASExport, MetricLogWithoutStationsHasTheTieInRowAlone)
{
    // The last argument switches to metric units, which gives M for lengths and DEG/30M for the
    // dogleg.
    settings_.GetDisplaySettings().SetDisplayOptions(2, true, false, true);
    TSurveyLogs logs;
    ASSERT_TRUE(logs.AddSurveyLog("Empty"));
    TReportSetup setup = ReportSetup(EReportMode::Data, settings_);
    // Measured Depth stands second here, yet MD has to come out as the first curve, with the other
    // two keeping their order.
    setup.displayedTitles = {"Dogleg Severity", "Measured Depth", "True Vertical Depth"};
    const auto path = dir_.Path() / "empty.las";
    // Calls the export directly because the Export helper writes the fixture's own logs.
    ASSERT_EQ(CreateLASFile(path, setup, logs, settings_), ELASExport::Written);
    const TLasRead las = ReadLas(ReadFileBytes(path));

    // Without stations both ends of the range read 0.0, with one decimal, where the fixture's log
    // gives 0.00.
    ExpectLine(las, 'W', "STRT", "M", "0.0", "START DEPTH");
    ExpectLine(las, 'W', "STOP", "M", "0.0", "STOP DEPTH");
    ExpectLine(las, 'W', "STEP", "M", "0.0", "DEPTH INCREMENT");
    EXPECT_EQ(las.Mnemonics('C'), (TNames{"MD", "DLS", "TVD"}));
    ExpectLine(las, 'C', "MD", "M", "", "MEASURED DEPTH");
    ExpectLine(las, 'C', "DLS", "DEG/30M", "", "DOGLEG SEVERITY");
    ExpectLine(las, 'C', "TVD", "M", "", "TRUE VERTICAL DEPTH");
    EXPECT_EQ(las.rows, (std::vector<std::vector<double>>{{0, 0, 0}}));
}

TEST_F(LASExport, ColumnsOnOneCurveGiveOneCurveAndRowsKeepTheirCount)
{
    TReportSetup setup = ReportSetup(EReportMode::Data, settings_);
    // Six titles for four curves: Inclin and Inclination both lead to INCLIN, Azimuth is given
    // twice, and Measured Depth moves to the front. Closure matches no known column and gets a
    // mnemonic from its first five letters.
    setup.displayedTitles = {"Inclin", "Measured Depth", "Inclination", "Azimuth", "Azimuth", "Closure"};
    const TLasRead las = ReadLas(Export(setup));
    EXPECT_EQ(las.Mnemonics('C'), (TNames{"MD", "INCLIN", "AZIM", "CLOSU"}));
    ExpectLine(las, 'C', "CLOSU", "", "", "Closure");
    ASSERT_EQ(las.rows.size(), 5u);
    // Index 3 is CLOSU only if the repeated columns were dropped from the rows as well as from the
    // curve list; otherwise an azimuth would stand there.
    for (const auto& row : las.rows) EXPECT_EQ(row[3], Null);  // "N/A" for a title of no column
}

TEST_F(LASExport, TheProcessingChoicesNameTheAngleCurves)
{
    // Both choices are made before the export. The mnemonics stay INCLIN and AZIM, and the
    // descriptions alone say which kind of angle the curves hold.
    settings_.GetOffsetSettings().SetUseGridAzimuth(true);
    settings_.GetOffsetSettings().SetUseOffsetInclination(true);
    const TLasRead las = ReadLas(Export(ReportSetup(EReportMode::Data, settings_)));
    ExpectLine(las, 'C', "INCLIN", "DEG", "", "OFFSET INCLINATION");
    ExpectLine(las, 'C', "AZIM", "DEG", "", "GRID AZIMUTH");
}

// Under each zero convention the INCLIN curve holds the angles as the views
// show them, and its description and a parameter line say how they count:
// a reader that goes by what the file says gets each station's inclination
// back. Under the inclination from the vertical the file is as it was.
TEST_F(LASExport, TheInclinationCurveSaysHowItsAnglesCount)
{
    struct TCase {
        const char* name;
        bool oilGas, positiveDown, offset;
        std::string description;  // of the INCLIN curve
        std::string convention;   // the INCCONV parameter's value; "" for no such line
    };
    const std::string up = "DIP FROM HORIZONTAL, NEGATIVE DOWN", down = "DIP FROM HORIZONTAL, POSITIVE DOWN";
    // The offset puts a word in front of the curve's description but leaves the INCCONV value
    // alone, since it changes the angle and not the way it is counted.
    const TCase cases[] = {
        {"oil and gas", true, false, false, "INCLINATION", ""},
        {"oil and gas with the offset", true, false, true, "OFFSET INCLINATION", ""},
        {"mining", false, false, false, up, up},
        {"reverse", false, true, false, down, down},
        {"reverse with the offset", false, true, true, "OFFSET " + down, down},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings object is shared by all cases, so the display options and the offset choice
        // are both set in each pass and nothing is left over from the case before.
        settings_.GetDisplaySettings().SetDisplayOptions(2, c.oilGas, c.positiveDown, false);
        settings_.GetOffsetSettings().SetUseOffsetInclination(c.offset);
        const std::string bytes = Export(ReportSetup(EReportMode::Data, settings_));
        const TLasRead las = ReadLas(bytes);
        ExpectLine(las, 'C', "INCLIN", "DEG", "", c.description);
        TNames parameters{"CALC", "VERT", "COMP", "TITL", "RECT", "RREF", "*", "*"};
        if (!c.convention.empty()) {
            // The line stands after the six of the set-up and before the "*" lines of the header
            // fields, hence position 6.
            parameters.insert(parameters.begin() + 6, "INCCONV");
            ExpectLine(las, 'P', "INCCONV", "", c.convention, "INCLINATION CONVENTION");
        }
        EXPECT_EQ(las.Mnemonics('P'), parameters);
        // A reader of lasio's rule reads the same texts.
        const lasread::TLasioRuleLas outside = lasread::ReadLasLasioRule(bytes);
        EXPECT_EQ(lasread::LasReadCutShort(bytes, las.rows.size()), "");
        // INCLIN is the second curve, after MD.
        EXPECT_EQ(outside.Lines('C').at(1).description, c.description);
        EXPECT_EQ(outside.Lines('P').size(), parameters.size());

        // The inclination as the description says the values count.
        const auto inclination = [&](double value) {
            // Turns a dip back into an angle from the vertical by the description alone. For the
            // tie-in, 90 - 89.5 and 90 + (-89.5) both give 0.5. Testing the end of the text also
            // covers the descriptions that begin with OFFSET.
            if (las.Line('C', "INCLIN").description.ends_with("POSITIVE DOWN")) return 90 - value;
            if (las.Line('C', "INCLIN").description.ends_with("NEGATIVE DOWN")) return 90 + value;
            return value;
        };
        const std::vector<TSurveyLogStation> stations = FixtureRows(logs_);
        ASSERT_EQ(las.rows.size(), stations.size());
        for (std::size_t i = 0; i < stations.size(); ++i) {
            SCOPED_TRACE(i);
            const double expected =
                (c.offset ? stations[i].GetCorrectedInclination() : stations[i].GetInclination()) / Deg;
            // Much tighter than TwoDecimals: the fixture's angles have at most two decimals, so
            // the text in the file can hold them in full and turning the dip back must lose
            // nothing.
            EXPECT_NEAR(inclination(las.rows[i][1]), expected, 1e-9);
        }
        // The 0.5 degrees of the tie-in, as the views show it.
        EXPECT_EQ(las.rows[0][1], c.oilGas ? 0.5 : c.positiveDown ? 89.5 : -89.5);
    }
}

TEST(LASExportColumns, MeasuredDepthComesFirstAndOnce)
{
    // Even with no titles there is a depth column, so a file has at least one curve.
    EXPECT_EQ(LASColumns({}), (TNames{"Measured Depth"}));
    // A repeated title is kept at its first place and dropped later, and the order is otherwise
    // the one given.
    EXPECT_EQ(LASColumns({"Azimuth", "Measured Depth", "Comment", "Azimuth"}),
              (TNames{"Measured Depth", "Azimuth", "Comment"}));
    // The argument is true for metric units.
    EXPECT_EQ(DepthUnitText(true), "M");
    EXPECT_EQ(DepthUnitText(false), "FT");
    EXPECT_EQ(DoglegUnitText(true), "DEG/30M");
    EXPECT_EQ(DoglegUnitText(false), "DEG/100FT");
}

TEST(LASExportHeadings, HeaderFieldsFillWellOrParameterLines)
{
    // One line expected in the file. It is looked up by section, mnemonic and description
    // together, since several lines may have the mnemonic "*".
    struct TExpected {
        char section;
        std::string mnemonic, unit, value, description;
    };
    struct Case {
        const char* name;
        std::array<THeaderFields, 3> panels;
        std::vector<TExpected> lines;
        std::size_t parameterCount;  // after the six of the Data mode
    };
    // Fields are matched with well lines by description, letter case aside, so "date" fills DATE
    // and "Location" fills LOC. A line that is filled is not filled again, and the depth range and
    // null value are not open to fields; such a field becomes a numbered parameter line.
    const Case cases[] = {
        {"a well line by its description, the unit emptied",
         {THeaderFields{{"Company", "ACME"}, {"date", "2024-05-06"}}, {}, {}},
         {{'W', "COMP", "", "ACME", "COMPANY"}, {'W', "DATE", "", "2024-05-06", "DATE"}},
         0},
        {"a new parameter line; the same name in another panel a line of its own, numbered",
         {THeaderFields{{"Rig Name", "R1"}}, {}, THeaderFields{{"Rig Name", "R2"}}},
         {{'P', "*", "*", "R1", "RIG NAME"}, {'P', "*", "*", "R2", "RIG NAME 2"}},
         2},
        {"never a parameter of the mode",
         {THeaderFields{{"Report Title", "Final"}}, {}, {}},
         {{'P', "TITL", "", "Title", "REPORT TITLE"}, {'P', "*", "*", "Final", "REPORT TITLE 2"}},
         1},
        {"a well line taken once; the next fields of its name parameter lines, numbered",
         {THeaderFields{{"Location", "Block 7"}}, THeaderFields{{"location", "lower"}, {"LOCATION", "upper"}}, {}},
         {{'W', "LOC", "", "Block 7", "LOCATION"},
          {'P', "*", "*", "lower", "LOCATION 2"},
          {'P', "*", "*", "upper", "LOCATION 3"}},
         2},
        {"never the depth range or the NULL value; their names numbered",
         {THeaderFields{{"Start Depth", "X"}, {"Stop Depth", "Y"}}, THeaderFields{{"Depth Increment", "Z"}},
          THeaderFields{{"Null Value", "none"}}},
         {{'W', "STRT", "M", "0.0", "START DEPTH"},
          {'W', "STOP", "M", "0.9999", "STOP DEPTH"},
          {'W', "STEP", "M", "0.0", "DEPTH INCREMENT"},
          {'W', "NULL", "", "-999.25", "NULL VALUE"},
          {'P', "*", "*", "X", "START DEPTH 2"},
          {'P', "*", "*", "Y", "STOP DEPTH 2"},
          {'P', "*", "*", "Z", "DEPTH INCREMENT 2"},
          {'P', "*", "*", "none", "NULL VALUE 2"}},
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TReportSetup setup;
        setup.reportTitle = "Title";
        setup.headerPanels = c.panels;
        TLASFile file;
        // No survey data is filled in here, so the curve is set by hand and the depth range
        // expected above is 0.0 to 0.9999.
        file.SetCurveInfo("MD", "M", "", "MEASURED DEPTH");
        // The parameters have to be in place before the header fields, so that a field named
        // Report Title finds that name in use and becomes REPORT TITLE 2.
        FillLASParameters(file, setup);
        FillLASHeadings(file, setup);
        // The text is parsed straight from memory, without a file on disk.
        const TLasRead las = ReadLas(file.Text());
        for (const TExpected& e : c.lines) {
            SCOPED_TRACE(e.description);
            bool found = false;
            for (const TLasReadLine& line : las.sections.at(e.section)) {
                if (line.mnemonic != e.mnemonic || line.description != e.description) continue;
                found = true;
                EXPECT_EQ(line.unit, e.unit);
                EXPECT_EQ(line.value, e.value);
            }
            EXPECT_TRUE(found);
        }
        // Header fields change well lines but add none, so their number stays at 17 in each case;
        // what does not fit there shows up in the parameter count below.
        EXPECT_EQ(las.sections.at('W').size(), 17u);
        EXPECT_EQ(las.sections.at('P').size(), 6 + c.parameterCount);
    }
}
