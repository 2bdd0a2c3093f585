// What the first lines of a listing decide before it is loaded: the picks
// and their units, for headings as files really come and for hostile ones.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/SurveyLogs/ImportColumns.h"
#include "core/common/DelimitedText.h"

namespace {

using EColumnsUnit = TImportColumns::EUnit;

TImportColumns ColumnsOfLines(const std::string& first, const std::string& second = {})
{
    return TImportColumns::OfLines(second.empty() ? std::vector<std::string>{first}
                                                  : std::vector<std::string>{first, second});
}

// The lines as a trace shows them.
std::string Shown(const std::vector<std::string>& lines)
{
    std::string shown;
    for (const std::string& line : lines) shown += line + " / ";
    return shown;
}

TEST(ImportColumns, HostileHeadingsGivePicksWithinReachAndShortTexts)
{
    const std::string huge(8'000'000, 'X');
    struct TCase {
        std::string first;
        bool heading;
        TImportColumns::TPicks picks;
        const char* unnamed;
        // Columns from 1, each field quoted as a message shows it.
        const char* picksText;
    };
    const TCase cases[] = {
        // Fewer fields in the heading than the rows have: the depth falls
        // on a column the heading does not reach.
        {"Inc,Azi",
         true,
         {2, 0, 1},
         "depth",
         "\rDepth: column 3\rInclination: column 1 \"Inc\"\rAzimuth: column 2 \"Azi\""},
        {"AZI,INC",
         true,
         {2, 1, 0},
         "depth",
         "\rDepth: column 3\rInclination: column 2 \"INC\"\rAzimuth: column 1 \"AZI\""},
        {"MD",
         true,
         {0, 1, 2},
         "inclination, azimuth",
         "\rDepth: column 1 \"MD\"\rInclination: column 2\rAzimuth: column 3"},
        {"x",
         true,
         {0, 1, 2},
         "depth, inclination, azimuth",
         "\rDepth: column 1 \"x\"\rInclination: column 2\rAzimuth: column 3"},
        {"Azi,Azi,Azi,MD",
         true,
         {3, 1, 0},
         "inclination",
         "\rDepth: column 4 \"MD\"\rInclination: column 2 \"Azi\"\rAzimuth: column 1 \"Azi\""},
        // One field of megabytes is quoted by its first characters.
        {huge + ",INC,AZI",
         true,
         {0, 1, 2},
         "depth",
         "\rDepth: column 1 \"XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX...\"\rInclination: column 2 \"INC\"\rAzimuth: "
         "column 3 \"AZI\""},
        // No heading: by position.
        {"", false, {0, 1, 2}, "", "\rDepth: column 1\rInclination: column 2\rAzimuth: column 3"},
        {"1000,2.5,118", false, {0, 1, 2}, "", "\rDepth: column 1\rInclination: column 2\rAzimuth: column 3"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.first.substr(0, 40));
        const TImportColumns columns = ColumnsOfLines(c.first, "1000,2.5,118");
        EXPECT_EQ(columns.HasHeading(), c.heading);
        EXPECT_EQ(columns.Picks(), c.picks);
        EXPECT_EQ(columns.Unnamed(), c.unnamed);
        EXPECT_EQ(columns.PicksText(columns.Picks()), c.picksText);
        // A pick past the heading has no unit and nothing to refuse.
        EXPECT_EQ(columns.DepthUnit(columns.Picks()[0]), EColumnsUnit::None);
        EXPECT_EQ(columns.Refusal(columns.Picks()), "");
        // Picks the operator makes by hand, out to the table's widest line
        // and beyond: still no reach past the heading.
        for (const TImportColumns::TPicks& hand : {TImportColumns::TPicks{255, 256, 100000}, {-1, 3, 7}}) {
            EXPECT_EQ(columns.DepthUnit(hand[0]), EColumnsUnit::None);
            EXPECT_EQ(columns.Refusal(hand), "");
        }
    }
}

TEST(ImportColumns, UnitsAreTheFilesOwnAndRefusalsQuoteThemShort)
{
    const std::string longUnit(1'000'000, 'k');
    struct TCase {
        std::string first, second;
        bool unitsRow;
        EColumnsUnit depthUnit;
        const char* source;
        std::string refusal;
    };
    const TCase cases[] = {
        {"MD (ft),AZIM,INCLIN", "1000,118,2", false, EColumnsUnit::Feet, "the heading", ""},
        {"Depth (m), Azimuth, Inclination", "30.480, 45, 3", false, EColumnsUnit::Metres, "the heading", ""},
        {"MD,AZIM,INCLIN", "1000,118,2", false, EColumnsUnit::None, "", ""},
        // A units row under the heading gives the columns' units.
        {"MD,Inc,Azi", "ft,deg,deg", true, EColumnsUnit::Feet, "line 2", ""},
        {"MD,Inc,Azi", " (m) ,[\u00B0],\u00B0", true, EColumnsUnit::Metres, "line 2", ""},
        {"Station,MD,Inc,Azi", ",ft,deg,", true, EColumnsUnit::Feet, "line 2", ""},
        {"MD (ft),Inc,Azi", "ft,deg,deg", true, EColumnsUnit::Feet, "the heading", ""},
        // ... or is refused, naming the line.
        {"MD,Inc,Azi", "mm,deg,deg", true, EColumnsUnit::None, "line 2",
         "Line 2 gives the depth column the unit \"mm\", which cannot be read: only m and ft."},
        {"MD,Inc,Azi", "ft,rad,deg", true, EColumnsUnit::Feet, "line 2",
         "Line 2 gives the inclination column the unit \"rad\", which cannot be read: only degrees."},
        {"MD,Inc,Azi", "ft,deg,m", true, EColumnsUnit::Feet, "line 2",
         "Line 2 gives the azimuth column the unit \"m\", which cannot be read: only degrees."},
        {"MD (m),Inc,Azi", "ft,deg,deg", true, EColumnsUnit::Metres, "the heading",
         "The depth column \"MD (m)\" is in metres, but line 2 gives \"ft\"."},
        {"MD,Inc,Azi", longUnit + ",deg,deg", true, EColumnsUnit::None, "line 2",
         "Line 2 gives the depth column the unit \"kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk...\", which cannot be "
         "read: only m and ft."},
        // Lines that are no units row: a number in them, or no unit.
        {"MD,Inc,Azi", "ft,deg,5", false, EColumnsUnit::None, "", ""},
        {"MD,Inc,Azi", "x,y,z", false, EColumnsUnit::None, "", ""},
        {"1000,2,3", "ft,deg,deg", false, EColumnsUnit::None, "", ""},
        // A heading's unit that cannot be read, however long.
        {"MD (" + longUnit + "),Inc,Azi", "", false, EColumnsUnit::None, "the heading",
         "The depth column \"MD (kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk...\" is in "
         "\"kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk...\", which cannot be read: only m and ft."},
        {"MD,Inc (rad),Azi", "", false, EColumnsUnit::None, "",
         "The inclination column \"Inc (rad)\" is in \"rad\", which cannot be read: only degrees."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.first.substr(0, 40) + " / " + c.second.substr(0, 40));
        const TImportColumns columns = ColumnsOfLines(c.first, c.second);
        EXPECT_EQ(columns.HasUnitsRow(), c.unitsRow);
        const int depth = columns.Picks()[0];
        EXPECT_EQ(columns.DepthUnit(depth), c.depthUnit);
        EXPECT_EQ(columns.UnitSource(depth), c.source);
        EXPECT_EQ(columns.Refusal(columns.Picks()), c.refusal);
    }
    // A depth column picked by hand is read in its own unit, or refused in
    // one no depth can have.
    const TImportColumns columns = ColumnsOfLines("MD (ft),TVD (m),Inc (deg),Azi", "");
    EXPECT_EQ(columns.Refusal({0, 2, 3}), "");
    EXPECT_EQ(columns.Refusal({2, 0, 3}),
              "The depth column \"Inc (deg)\" is in \"deg\", which cannot be read: only m and ft.");
    EXPECT_EQ(columns.Refusal({3, 0, 2}),
              "The inclination column \"MD (ft)\" is in \"ft\", which cannot be read: only degrees.");
}

// The heading is the first line that is not blank; a units row is the next
// such line under it, or the first with the heading right under it, or the
// first alone above the stations. Their lines are named as the file counts
// them.
TEST(ImportColumns, AUnitsRowIsFoundWhereverTheFirstLinesThatAreNotBlankPutIt)
{
    struct TCase {
        std::vector<std::string> lines;
        int heading, units;
        EColumnsUnit depthUnit;
        const char* reading;
        std::string refusal;
    };
    const std::string data = "1000,45,2";
    const TCase cases[] = {
        {{"MD,Inc,Azi", "ft,deg,deg", data}, 0, 1, EColumnsUnit::Feet,
         "\rDepths are read in feet, as line 2 says.", ""},
        {{"ft,deg,deg", "MD,Inc,Azi", data}, 1, 0, EColumnsUnit::Feet,
         "\rDepths are read in feet, as line 1 says.", ""},
        {{"ft,deg,deg", data}, 0, 0, EColumnsUnit::Feet, "\rDepths are read in feet, as line 1 says.", ""},
        {{"(m),[deg],deg", data}, 0, 0, EColumnsUnit::Metres, "\rDepths are read in metres, as line 1 says.", ""},
        {{"MD,Inc,Azi", "", "ft,deg,deg", data}, 0, 2, EColumnsUnit::Feet,
         "\rDepths are read in feet, as line 3 says.", ""},
        {{"", " ", "MD,Inc,Azi", ",,", "ft,deg,deg", data}, 2, 4, EColumnsUnit::Feet,
         "\rDepths are read in feet, as line 5 says.", ""},
        {{",,", "ft,deg,deg", "", "MD,Inc,Azi", data}, 3, 1, EColumnsUnit::Feet,
         "\rDepths are read in feet, as line 2 says.", ""},
        {{"", "MD (ft),Inc,Azi", data}, 1, -1, EColumnsUnit::Feet, "\rDepths are read in feet, as the heading says.",
         ""},
        {{"MD (m),Inc,Azi", "", "ft,deg,deg"}, 0, 2, EColumnsUnit::Metres,
         "\rDepths are read in metres, as the heading says.",
         "The depth column \"MD (m)\" is in metres, but line 3 gives \"ft\"."},
        {{"", "MD,Inc,Azi", "mm,deg,deg"}, 1, 2, EColumnsUnit::None, "",
         "Line 3 gives the depth column the unit \"mm\", which cannot be read: only m and ft."},
        // A units row under the stations' first line is none; nor is the
        // line after the heading's next.
        {{"", data, "ft,deg,deg"}, -1, -1, EColumnsUnit::None, "", ""},
        {{"MD,Inc,Azi", data, "ft,deg,deg"}, 0, -1, EColumnsUnit::None, "", ""},
        {{"", "", ""}, -1, -1, EColumnsUnit::None, "", ""},
        {{}, -1, -1, EColumnsUnit::None, "", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(Shown(c.lines));
        const TImportColumns columns = TImportColumns::OfLines(c.lines);
        EXPECT_EQ(columns.HeadingLine(), c.heading);
        EXPECT_EQ(columns.HasHeading(), c.heading >= 0);
        EXPECT_EQ(columns.UnitsLine(), c.units);
        EXPECT_EQ(columns.HasUnitsRow(), c.units >= 0);
        EXPECT_EQ(columns.DepthUnit(columns.Picks()[0]), c.depthUnit);
        EXPECT_EQ(columns.ReadingText(columns.Picks()), c.reading);
        EXPECT_EQ(columns.Refusal(columns.Picks()), c.refusal);
    }
}

// A dip column stands for the inclination where none is named; picked, its
// heading says it holds dips, which the reading says too.
TEST(ImportColumns, ADipColumnPickedIsSaidToHoldDips)
{
    const std::string dips =
        "\rInclinations are read as dips from the horizontal, -90 straight down, as the heading says.";
    const TImportColumns alone = TImportColumns::OfLines({"MD (ft),DIP,AZI"});
    EXPECT_EQ(alone.Unnamed(), "");
    EXPECT_EQ(alone.Picks(), (TImportColumns::TPicks{0, 1, 2}));
    EXPECT_TRUE(alone.DipColumn(1));
    EXPECT_EQ(alone.ReadingText(alone.Picks()), "\rDepths are read in feet, as the heading says." + dips);
    const TImportColumns beside = TImportColumns::OfLines({"MD,INC,AZI,Hole Dip,Mag Dip"});
    EXPECT_EQ(beside.Picks(), (TImportColumns::TPicks{0, 1, 2}));
    EXPECT_EQ(beside.ReadingText(beside.Picks()), "");
    EXPECT_FALSE(beside.DipColumn(1));
    EXPECT_TRUE(beside.DipColumn(3));
    EXPECT_FALSE(beside.DipColumn(4));
    EXPECT_EQ(beside.ReadingText({0, 3, 2}), dips);
    for (const int column : {-1, 5, 1000}) EXPECT_FALSE(beside.DipColumn(column)) << column;
}

TEST(ImportColumns, AQuotedTextIsCutBetweenCharacters)
{
    EXPECT_EQ(TImportColumns::Quoted(""), "\"\"");
    const std::string forty(TImportColumns::QuotedLength, 'a');
    EXPECT_EQ(TImportColumns::Quoted(forty), "\"" + forty + "\"");
    EXPECT_EQ(TImportColumns::Quoted(forty + "b"), "\"" + forty + "...\"");
    // Two-byte characters after one byte: the 40th byte would split one.
    std::string accents = "a";
    for (int n = 0; n < 30; ++n) accents += "\u00E9";
    EXPECT_EQ(TImportColumns::Quoted(accents), "\"" + accents.substr(0, 39) + "...\"");
}

// The heading is the last line naming a column above the first station,
// else the first of the lines of words with the most fields that is no
// units row, rule or comment; the
// lines above it, and the rules and comments under it, are passed over and
// said. Lines that only look like titles or rules are not passed over.
TEST(ImportColumns, TheHeadingIsFoundBelowTitlesCommentsAndRulesAndNothingElseIsPassedOver)
{
    struct TCase {
        std::vector<std::string> lines;
        int heading, units;
        std::vector<int> passed;
        TImportColumns::TPicks picks;
        const char* passedText;
    };
    const std::string data = "300,10,40";
    const TCase cases[] = {
        {{"Survey Listing Well A-7", "MD (ft),INC,AZI", data},
         1,
         -1,
         {0},
         {0, 1, 2},
         "\rLine 1 passed over: \"Survey Listing Well A-7\"."},
        {{"Company: Acme", "Well: A-7", "", "MD,INC,AZI", "---,---,---", "ft,deg,deg", data},
         3,
         5,
         {0, 1, 4},
         {0, 1, 2},
         "\rLines 1\u20132, 5 passed over: \"Company: Acme\", \"Well: A-7\", \"---,---,---\"."},
        {{"ft,deg,deg", "---", "MD,INC,AZI", data}, 2, 0, {1}, {0, 1, 2}, "\rLine 2 passed over: \"---\"."},
        // A title or a key between the heading and its units row.
        {{"MD,INC,AZI", "Magnetic declination: 3.2 deg", "ft,deg,deg", data},
         0,
         2,
         {1},
         {0, 1, 2},
         "\rLine 2 passed over: \"Magnetic declination: 3.2 deg\"."},
        {{"MD,INC,AZI", "Survey Listing", "ft,deg,deg", data},
         0,
         2,
         {1},
         {0, 1, 2},
         "\rLine 2 passed over: \"Survey Listing\"."},
        {{"MD,INC,AZI", "x,y,z", "ft,deg,deg", data}, 0, -1, {}, {0, 1, 2}, ""},
        {{"# export", data}, -1, -1, {0}, {0, 1, 2}, "\rLine 1 passed over: \"# export\"."},
        {{"MD,INC,AZI", "# tie-in next", data}, 0, -1, {1}, {0, 1, 2}, "\rLine 2 passed over: \"# tie-in next\"."},
        {{"+---+---+", "MD,INC,AZI", data}, 1, -1, {0}, {0, 1, 2}, "\rLine 1 passed over: \"+---+---+\"."},
        {{"Job No,1234", "MD (ft),INC,AZI", data}, 1, -1, {0}, {0, 1, 2}, "\rLine 1 passed over: \"Job No,1234\"."},
        {{"MD,INC,AZI", "Measured,Inclination,Azimuth", data},
         1,
         -1,
         {0},
         {0, 1, 2},
         "\rLine 1 passed over: \"MD,INC,AZI\"."},
        {{"1,2,3,4", "MD (m),INC,AZI,Note", data}, 1, -1, {0}, {0, 1, 2}, "\rLine 1 passed over: \"1,2,3,4\"."},
        {{"0,1,2", "", "MD,INC,AZI", data}, 2, -1, {0}, {0, 1, 2}, "\rLine 1 passed over: \"0,1,2\"."},
        // A title or keys above a heading of names this program does not know.
        {{"Relev\u00E9 de d\u00E9viation", "Profondeur (m),Inclinaison,Rumbo", data},
         1,
         -1,
         {0},
         {0, 1, 2},
         "\rLine 1 passed over: \"Relev\u00E9 de d\u00E9viation\"."},
        {{"Well: A-7", "Field,Ostvale", "Tiefe,Neigung,Richtung", "m,deg,deg", data},
         2,
         3,
         {0, 1},
         {0, 1, 2},
         "\rLines 1\u20132 passed over: \"Well: A-7\", \"Field,Ostvale\"."},
        {{"A", "B", "C", "D", "MD,INC,AZI", data},
         4,
         -1,
         {0, 1, 2, 3},
         {0, 1, 2},
         "\rLines 1\u20134 passed over: \"A\", \"B\", \"C\" and 1 more."},
        // Picked by position, the free columns go to the kinds in the order of the columns, whatever their
        // numbers: a guess from the numbers stored wrong data where this order is refused for its values.
        {{"Bearing (Grid),DIP (+down),MEAS_DEPTH", "40,80,300", "45,70,600"}, 0, -1, {}, {0, 1, 2}, ""},
        {{"Bearing,Inc,Tiefe", "40,10,300", "45,20,600"}, 0, -1, {}, {0, 1, 2}, ""},
        {{"Rumbo,INCL,Profondeur", "40,7,0.3", "53,18,0.6"}, 0, -1, {}, {0, 1, 2}, ""},
        {{"MD,INC,Richtung,TVD", "100,10,-40,99", "200,20,-45,195"}, 0, -1, {}, {0, 1, 2}, ""},
        {{"Azimut,Profondeur,Inclinaison", "350,200,5"}, 0, -1, {}, {1, 2, 0}, ""},
        // A column of the stations' numbers is no depth or angle while another column is free.
        {{"Stn,Depth (m),Angle,Bearing", "1,300,10,40"}, 0, -1, {}, {1, 2, 3}, ""},
        {{"Survey #,Tiefe,Neigung,Richtung", "1,300,10,40"}, 0, -1, {}, {1, 2, 3}, ""},
        {{"No.,Station,Tiefe,Neigung,Richtung", "1,1,300,10,40"}, 0, -1, {}, {2, 3, 4}, ""},
        {{"Station No.,MD,Neigung,Richtung", "1,300,10,40"}, 0, -1, {}, {1, 2, 3}, ""},
        // ... but only as the whole cell: "Station Depth" may be one.
        {{"Station Depth,Neigung,Richtung", "300,10,40"}, 0, -1, {}, {0, 1, 2}, ""},
        // Near misses: none of these lines is passed over.
        {{"#,MD,INC,AZI", "1,300,10,40"}, 0, -1, {}, {1, 2, 3}, ""},
        {{"MD,INC,AZI", "-,-,-", data}, 0, -1, {}, {0, 1, 2}, ""},
        {{"MD,INC,AZI", data, "-----", "# end"}, 0, -1, {}, {0, 1, 2}, ""},
        {{"Name,MD,Inc,Azi", "A,100", "B,150,10,45"}, 0, -1, {}, {1, 2, 3}, ""},
        {{"a,b,c", "x,y,z", "1,2,3"}, 0, -1, {}, {0, 1, 2}, ""},
        // A heading under the first station stops the reading there, and is said.
        {{"300 m,10,40", "MD,INC,AZI"},
         -1,
         -1,
         {},
         {0, 1, 2},
         "\rLine 2 names the columns again under the first station: \"MD,INC,AZI\"; neither it nor any line "
         "under it is read, as they may be in another unit."},
        // Words under the columns' numbers head them, though they name no column this program knows.
        {{"1,2,3", "x,y,z"}, 1, -1, {0}, {0, 1, 2}, "\rLine 1 passed over: \"1,2,3\"."},
        {{"1,2,3", "300,10,40"}, -1, -1, {}, {0, 1, 2}, ""},
        {{"1,2", "MD,INC"},
         -1,
         -1,
         {},
         {0, 1, 2},
         "\rLine 2 names the columns again under the first station: \"MD,INC\"; neither it nor any line under it "
         "is read, as they may be in another unit."},
        {{"MD,INC,AZI", "x,y,z", data}, 0, -1, {}, {0, 1, 2}, ""},
        {{"Inc,Azi", "1000,2.5,118"}, 0, -1, {}, {2, 0, 1}, ""},
        {{"MD,INC,AZI", "ft,deg,deg", data, "m,deg,deg"},
         0,
         1,
         {},
         {0, 1, 2},
         "\rLine 4 gives units again under the first station: \"m,deg,deg\"; neither it nor any line under it is "
         "read, as they may be in another unit."},
        {{"", "", "MD,INC,AZI", data}, 2, -1, {}, {0, 1, 2}, ""},
        // Two depth columns: the one that says MD, never a TVD while one does.
        {{"Depth TVD (ft),Depth MD (ft),Inc,Azi", data}, 0, -1, {}, {1, 2, 3}, ""},
        {{"TVD (ft),Inc,Azi", data}, 0, -1, {}, {0, 1, 2}, ""},
        {{"Depth (TVD),Depth (MD),INC,AZI", data}, 0, -1, {}, {1, 2, 3}, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(Shown(c.lines));
        const TImportColumns columns = TImportColumns::OfLines(c.lines);
        EXPECT_EQ(columns.HeadingLine(), c.heading);
        EXPECT_EQ(columns.UnitsLine(), c.units);
        EXPECT_EQ(columns.PassedLines(), c.passed);
        EXPECT_EQ(columns.Picks(), c.picks);
        EXPECT_EQ(columns.PassedText(), c.passedText);
    }
}

// The depths of a file that gives them no unit are said to be read in the
// Depth Unit; where the file may mean another (an abbreviation beside the
// name, another column or the units row in a unit of length), why.
TEST(ImportColumns, ADepthWithoutUnitIsSaidAndDoubtedWhereTheFileNamesALength)
{
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"MD,INC,AZI,N/S (ft)"}, "the depth column names no unit, though \"N/S (ft)\" is in feet"},
        {{"TVD m,MD,INC,AZI"}, "the depth column names no unit, though \"TVD m\" is in metres"},
        {{"MD,INC,AZI,E", ",deg,deg,ft"}, "the depth column names no unit, though line 2 gives \"ft\" for column 4"},
        {{"Depth M.D.,INC,AZI"}, "\"M.D.\" in its heading is no unit this program reads"},
        {{"Hole Depth M.D.,INC,AZI"}, "\"M.D.\" in its heading \"Hole Depth M.D.\" is no unit this program reads"},
        // A depth picked by position under a heading this program cannot read: its words may say the unit.
        {{"ProfundidadM,INC,AZI"}, "its heading \"ProfundidadM\" names no depth this program reads"},
        {{"Survey Listing", "Tiefe in Metern,Neigung,Rumbo"},
         "its heading \"Tiefe in Metern\" names no depth this program reads"},
        // A rate per length, or a length with a scale, still says the file's unit.
        {{"MD,INC,AZI,DLS (deg/100ft)"}, "the depth column names no unit, though \"DLS (deg/100ft)\" names a length"},
        {{"MD,INC,AZI,BR (deg/30m)"}, "the depth column names no unit, though \"BR (deg/30m)\" names a length"},
        {{"MD,INC,AZI,N/S 0.1 ft"}, "the depth column names no unit, though \"N/S 0.1 ft\" names a length"},
        // A key "units" gives the depths a unit; two that differ give none.
        {{"WELL: A-7", "UNITS: FEET", "Units: m", "MD,INC,AZI", "300,10,40"},
         "the depth column names no unit, though line 2, passed over, says \"UNITS: FEET\""},
        {{"Units: metric", "Comment: in feet", "MD,INC,AZI", "300,10,40"}, ""},
        {{"Company: Mft Ltd", "Footage report", "Well 7-m2", "MD,INC,AZI", "300,10,40"}, ""},
        // A word is a length's name whole: not one that starts with one, whatever digits lead it.
        {{"Kilometresworth Survey Co", "MD,INC,AZI", "300,10,40"}, ""},
        {{"Run 12345678901ft", "MD,INC,AZI", "300,10,40"},
         "the depth column names no unit, though line 1, passed over, says \"Run 12345678901ft\""},
        {{"MD,INC,AZI", "300,10,40", "Units: ft"}, ""},
        // A column of units, or another column's lengths written with theirs, in the rows read.
        {{"Depth,Unit,Inc,Azi", "1000,ft,5,100", "400,m,6,101"},
         "line 2 gives \"ft\" under \"Unit\" and line 3 gives \"m\", which may say the depths' units"},
        {{"Depth,Unit,Inc,Azi", "1000,ft,5,100", "1100,FT,6,101", "1200,feet,7,102"},
         "line 2 gives \"ft\" under \"Unit\", which may say the depths' unit"},
        {{"Depth,Unit,Inc,Azi", "1000, Feet ,5,100"},
         "line 2 gives \"Feet\" under \"Unit\", which may say the depths' unit"},
        {{"MD,TVD,Inc,Azi", "1000,999.8 ft,5,100", "1100,1099.2 ft,6,101"},
         "line 2 gives \"999.8 ft\" under \"TVD\", which may say the depths' unit"},
        {{"MD,INC,AZI,N/S", "300,10,40,1.5", "330,11,41,2.5m"},
         "line 3 gives \"2.5m\" under \"N/S\", which may say the depths' unit"},
        {{"MD,INC,AZI,", "300,10,40,m"}, "line 2 gives \"m\" under column 4, which may say the depths' unit"},
        {{"MD,INC,AZI,N/S",
          "300,10,40,12\xC2\xA0"
          "ft"},
         "line 2 gives \"12\xC2\xA0"
         "ft\" under \"N/S\", which may say the depths' unit"},
        // Only the rows read: none under a line that stops the reading.
        {{"MD,INC,AZI,TVD", "300,10,40,299", "MD (ft),INC,AZI,TVD", "1000,10,40,999 ft"}, ""},
        // Near misses: nothing to doubt.
        {{"MD,INC,AZI,Stn", "300,10,40,M1", "330,11,41,m 2"}, ""},
        {{"MD,INC,AZI,Tool", "300,10,40,MWD", "330,11,41,Gyro"}, ""},
        {{"MD,INC,AZI,Temp", "300,10,40,5 deg", "330,11,41,12F"}, ""},
        {{"MD,INC,AZI,Date", "300,10,40,2026-11-02"}, ""},
        {{"MD,INC,AZI,Note", "300,10,40,100 ft above the shoe"}, ""},
        {{"MD (m),INC,AZI,TVD", "300,10,40,299 ft"}, ""},
        {{"MD,INC,AZI", "300m,10,40", "330 m,11,41"}, ""},
        {{"MD (m),INC,AZI,N/S (ft)"}, ""},
        {{"MD,INC,AZI", ",deg,deg"}, ""},
        {{"MD,INC (deg),AZI"}, ""},
        {{"MD,INC,AZI,Temp (\xB0"
          "F)"},
         ""},
        {{"MD,INC,AZI,Note (RKB)"}, ""},
        {{"MD (ft),INC,AZI,TVD (m)"}, ""},
        {{"MD,INC,AZI", "ft,deg,deg"}, ""},
        {{"MD,INC,AZI,Comment"}, ""},
        {{"Inc,Azi", "1000,2.5,118"}, ""},
        {{"Depth (RKB),INC,AZI"}, ""},
    };
    for (const auto& [lines, doubt] : cases) {
        SCOPED_TRACE(Shown(lines));
        const TImportColumns columns = TImportColumns::OfLines(lines);
        EXPECT_EQ(columns.DepthDoubt(columns.Picks()[0]), doubt);
    }
    // A title of kilobytes of short words says a length at its very end.
    std::string title = "Notes";
    while (title.size() < 8192) title += " ab cd";
    for (const char* end : {" in ft", " in FEET", ""}) {
        SCOPED_TRACE(end);
        const TImportColumns columns = TImportColumns::OfLines({title + end, "MD,INC,AZI", "300,10,40"});
        EXPECT_EQ(columns.DepthDoubt(columns.Picks()[0]).find("line 1, passed over, says") != std::string::npos,
                  *end != '\0');
    }
    const TImportColumns plain = TImportColumns::OfLines({"MD,DIP,AZI"});
    EXPECT_EQ(plain.ReadingTextWithDepthUnit(plain.Picks(), true, false),
              "\rDepths are read in metres, as the Depth Unit says: the file names no unit for them.\rInclinations are "
              "read as dips from the horizontal, -90 straight down, as the heading says.");
    const TImportColumns doubted = TImportColumns::OfLines({"MD,INC,AZI,N/S (ft)"});
    EXPECT_EQ(doubted.ReadingTextWithDepthUnit(doubted.Picks(), false, false),
              "\rDepths are read in feet, as the Depth Unit says: the depth column names no unit, though \"N/S (ft)\" "
              "is in feet.");
    const TImportColumns given = TImportColumns::OfLines({"MD (ft),INC,AZI"});
    EXPECT_EQ(given.ReadingTextWithDepthUnit(given.Picks(), true, false), "\rDepths are read in feet, as the heading says.");
}

// Every word of a picked column's heading has its place, or the picks are
// asked about naming it and the unit the depths would be read in, or the
// stations are refused naming it. Words in the headings of columns not
// picked are no question.
TEST(ImportColumns, AWordOfAPickedHeadingWithoutItsPlaceIsNamedInTheReadingOrRefused)
{
    struct TCase {
        std::vector<std::string> lines;
        TImportColumns::TPicks picks;
        EColumnsUnit depthUnit;
        bool inDoubt;
        // How the picks are read in a metric program, dips counting as the file says.
        std::string reading;
        std::string refusal = "";
    };
    const std::string byDepthUnit = "\rDepths are read in metres, as the Depth Unit says: ";
    const std::string feet = "\rDepths are read in feet, as the heading says.";
    const TCase cases[] = {
        // A unit behind a qualifier's bracket, a kind of depth after the unit.
        {{"Depth (RKB) [ft],Inc,Azi"}, {0, 1, 2}, EColumnsUnit::Feet, false, feet},
        {{"Depth {KB} [m],Inc,Azi"},
         {0, 1, 2},
         EColumnsUnit::Metres,
         false,
         "\rDepths are read in metres, as the heading says."},
        {{"Depth (ft) TVD,MD (ft),Inc,Azi"}, {1, 2, 3}, EColumnsUnit::Feet, false, feet},
        {{"MD (ft BRT),Inc,Azi (\u00B0TN)"}, {0, 1, 2}, EColumnsUnit::Feet, false, feet},
        {{"Depth (M.D.),Inc,Azi"},
         {0, 1, 2},
         EColumnsUnit::None,
         false,
         byDepthUnit + "the file names no unit for them."},
        // A scale, a length no depth is read in, a plunge without its sign: refused.
        {{"Depth (ft) x10,Inc,Azi"},
         {0, 1, 2},
         EColumnsUnit::None,
         false,
         "",
         "The depth column \"Depth (ft) x10\" is in \"ft x10\", which cannot be read: only m and ft."},
        {{"DEPTHKM,INC,AZI"},
         {0, 1, 2},
         EColumnsUnit::None,
         false,
         "",
         "The depth column \"DEPTHKM\" is in \"KM\", which cannot be read: only m and ft."},
        {{"DEPTHFTUS,INC,AZI"},
         {0, 1, 2},
         EColumnsUnit::None,
         false,
         "",
         "The depth column \"DEPTHFTUS\" is in \"FTUS\", which cannot be read: only m and ft."},
        {{"MD,Plunge,Azimuth"},
         {0, 1, 2},
         EColumnsUnit::None,
         false,
         byDepthUnit +
             "the file names no unit for them.\rInclinations are read as dips from the horizontal, -90 straight "
             "down, as the heading says.",
         "The inclination column \"Plunge\" holds plunges, which cannot be read without their sign: write it in "
         "the heading, as \"Plunge (+ down)\"."},
        {{"MD (m),Plunge (+ down),Azimuth"},
         {0, 1, 2},
         EColumnsUnit::Metres,
         false,
         "\rDepths are read in metres, as the heading says.\rInclinations are read as dips from the horizontal, 90 "
         "straight down, as the heading says."},
        // A word in doubt: named, with the unit the depths would be read in.
        {{"Depthmax,INC,AZI"},
         {0, 1, 2},
         EColumnsUnit::None,
         true,
         byDepthUnit + "\"max\" in the heading \"Depthmax\" is not understood."},
        {{"Depth (RKB) foo,INC,AZI"},
         {0, 1, 2},
         EColumnsUnit::None,
         true,
         byDepthUnit + "\"foo\" in the heading \"Depth (RKB) foo\" is not understood."},
        {{"Depth (RKB) a b c d e,INC,AZI"},
         {0, 1, 2},
         EColumnsUnit::None,
         true,
         byDepthUnit + "\"a\", \"b\", \"c\" and 2 more in the heading \"Depth (RKB) a b c d e\" are not understood."},
        {{"Depthmax (ft),INC,AZI"},
         {0, 1, 2},
         EColumnsUnit::Feet,
         true,
         feet + "\r\"max\" in the heading \"Depthmax (ft)\" is not understood; depths are read in feet."},
        {{"MD (ft),Inc (True) foo,AZI"},
         {0, 1, 2},
         EColumnsUnit::Feet,
         true,
         feet + "\r\"foo\" in the heading \"Inc (True) foo\" is not understood; inclinations are read as written."},
        {{"MD (ft),INC,Azimuth (Mag)"},
         {0, 1, 2},
         EColumnsUnit::Feet,
         true,
         feet + "\r\"Mag\" in the heading \"Azimuth (Mag)\" says magnetic north, and no declination is applied; "
                "azimuths are read as written."},
        // The earth field's dip is not picked as the hole's; picked, it is named.
        {{"MD (ft),Hole Angle,Dip (mag),Azi"}, {0, 1, 3}, EColumnsUnit::Feet, false, feet},
        {{"MD (ft),Inc (mag),Azi"},
         {0, 1, 2},
         EColumnsUnit::Feet,
         true,
         feet + "\r\"mag\" in the heading \"Inc (mag)\" says the earth field's angle, which is no hole's; "
                "inclinations are read as written."},
        // Vertical depths picked as the depth, for want of measured ones.
        {{"Depth (ft) TVD,Inc,Azi"},
         {0, 1, 2},
         EColumnsUnit::Feet,
         true,
         feet + "\rThe heading \"Depth (ft) TVD\" names vertical depths; depths are read in feet."},
        {{"TVD,Inc,Azi"},
         {0, 1, 2},
         EColumnsUnit::None,
         true,
         byDepthUnit + "the heading \"TVD\" names vertical depths."},
        // A unit where the name would be.
        {{"ft,Inc,Azi"},
         {0, 1, 2},
         EColumnsUnit::None,
         true,
         byDepthUnit + "\"ft\" in the heading \"ft\" is not understood."},
        // Picked by position, a column whose heading names another kind is passed over while another is free ...
        {{"E/W,Tiefe,Hole Angle,N/S,Bearing"},
         {1, 2, 4},
         EColumnsUnit::None,
         true,
         byDepthUnit + "its heading \"Tiefe\" names no depth this program reads." +
             "\rThe heading \"Bearing\" names no azimuth this program reads; azimuths are read as written."},
        {{"Dip (mag),Prof. Medida,Inclination\u00B0,Richtung - DEG"},
         {1, 2, 3},
         EColumnsUnit::None,
         true,
         byDepthUnit + "its heading \"Prof. Medida\" names no depth this program reads." +
             "\rThe heading \"Richtung - DEG\" names no azimuth this program reads; azimuths are read as written."},
        // "Azimut" is a name of azimuths as other languages spell it.
        {{"TVD,md,Inc,Azimut"}, {1, 2, 3}, EColumnsUnit::None, false, byDepthUnit + "the file names no unit for them."},
        {{"North,Dip - DEG,Hole Depth,Toolface,MDip,Bearing.deg"},
         {2, 1, 5},
         EColumnsUnit::None,
         true,
         byDepthUnit + "its heading \"Hole Depth\" names no depth this program reads." +
             "\rInclinations are read as dips from the horizontal, -90 straight down, as the heading says." +
             "\rThe heading \"Bearing.deg\" names no azimuth this program reads; azimuths are read as written."},
        {{"Temp,Tool Face,Meas. Depth RKB,Hole Angle,Bearing,Dog Leg Severity,T (degC),+E/-W,Vert. Depth"},
         {2, 3, 4},
         EColumnsUnit::None,
         true,
         byDepthUnit + "its heading \"Meas. Depth RKB\" names no depth this program reads." +
             "\rThe heading \"Bearing\" names no azimuth this program reads; azimuths are read as written."},
        // ... and where none is, picked and named.
        {{"MD,N/S,E/W"},
         {0, 1, 2},
         EColumnsUnit::None,
         true,
         byDepthUnit + "the file names no unit for them." +
             "\rThe heading \"N/S\" names a column of another kind; inclinations are read as written." +
             "\rThe heading \"E/W\" names a column of another kind; azimuths are read as written."},
        // Near misses: every word placed, or the word in a column not picked.
        {{"ft,deg,deg"}, {0, 1, 2}, EColumnsUnit::Feet, false, "\rDepths are read in feet, as line 1 says."},
        {{"MD,INC,AZI"}, {0, 1, 2}, EColumnsUnit::None, false, byDepthUnit + "the file names no unit for them."},
        {{"MD (ft),INC (deg),AZI (deg)"}, {0, 1, 2}, EColumnsUnit::Feet, false, feet},
        // Grid north is a word with its place, and still said: the stations
        // hold azimuths from true north, and no convergence is applied.
        {{"MD (RKB),INC,Azimuth (Grid)"},
         {0, 1, 2},
         EColumnsUnit::None,
         true,
         byDepthUnit + "the file names no unit for them.\r\"Grid\" in the heading \"Azimuth (Grid)\" says grid "
                       "north, and no grid convergence is applied; azimuths are read as written."},
        {{"MD (ft),INC,AZI,Dip (mag)"}, {0, 1, 2}, EColumnsUnit::Feet, false, feet},
        {{"MD (ft),INC,AZI,Note (RKB) foo"}, {0, 1, 2}, EColumnsUnit::Feet, false, feet},
        {{"MD (ft),INC,AZI,Depthmax"}, {0, 1, 2}, EColumnsUnit::Feet, false, feet},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(Shown(c.lines));
        const TImportColumns columns = TImportColumns::OfLines(c.lines);
        EXPECT_EQ(columns.Picks(), c.picks);
        EXPECT_EQ(columns.DepthUnit(c.picks[0]), c.depthUnit);
        EXPECT_EQ(columns.InDoubt(c.picks), c.inDoubt);
        EXPECT_EQ(columns.Refusal(c.picks), c.refusal);
        if (c.refusal.empty()) {
            EXPECT_EQ(columns.ReadingTextWithDepthUnit(c.picks, true, false), c.reading);
        }
    }
    // Picked by hand, the earth field's dip is named too.
    const TImportColumns mag = TImportColumns::OfLines({"MD,INC,AZI,Dip (mag)"});
    EXPECT_TRUE(mag.InDoubt({0, 3, 2}));
    EXPECT_EQ(mag.HeadingDoubt(3),
              "\"mag\" in the heading \"Dip (mag)\" says the earth field's angle, which is no hole's");
}

// Every line above the first station is of a kind the reader knows, or is
// named: column numbers in any of their forms, comments and rules between
// the heading and its units row, a key that gives the depths' unit. Under
// the first station a line that heads the columns again stops the reading.
TEST(ImportColumns, EachLineOfTheHeadIsReadForWhatItIsAndASecondHeadingStopsTheReading)
{
    struct TCase {
        std::vector<std::string> lines;
        int heading, units;
        EColumnsUnit depthUnit;
        const char* source;
        std::vector<int> passed;
        // What the question says of the lines, whole.
        std::string passedText;
    };
    const std::string data = "300,10,40";
    const std::string again = "; neither it nor any line under it is read, as they may be in another unit.";
    const TCase cases[] = {
        // Column numbers, exact or not, above the heading: no station, and the heading's unit holds.
        {{"1,2,4", "MD (ft),INC,AZI", data},
         1,
         -1,
         EColumnsUnit::Feet,
         "the heading",
         {0},
         "\rLine 1 passed over: \"1,2,4\"."},
        {{"1.,2.,3.", "MD (ft),INC,AZI", data},
         1,
         -1,
         EColumnsUnit::Feet,
         "the heading",
         {0},
         "\rLine 1 passed over: \"1.,2.,3.\"."},
        {{"1,2,3", "# columns", "MD (ft),INC,AZI", data},
         2,
         -1,
         EColumnsUnit::Feet,
         "the heading",
         {0, 1},
         "\rLines 1\u20132 passed over: \"1,2,3\", \"# columns\"."},
        {{"Well: A-7,Rig: 12,Units: ft", "MD,INC,AZI", data},
         1,
         -1,
         EColumnsUnit::None,
         "",
         {0},
         "\rLine 1 passed over: \"Well: A-7,Rig: 12,Units: ft\"."},
        {{"(1),(2),(3)", "", "MD (ft),INC,AZI", data},
         2,
         -1,
         EColumnsUnit::Feet,
         "the heading",
         {0},
         "\rLine 1 passed over: \"(1),(2),(3)\"."},
        {{"[0],[1],[2],[3]", "Row,MD (ft),INC,AZI", "1," + data},
         1,
         -1,
         EColumnsUnit::Feet,
         "the heading",
         {0},
         "\rLine 1 passed over: \"[0],[1],[2],[3]\"."},
        // ... and above a heading of names this program does not know, which gives its unit all the same.
        {{"", "1,2,4", "Hole Depth,Inclinaci\u00F3n,Direction (Grid)", data},
         2,
         -1,
         EColumnsUnit::None,
         "",
         {1},
         "\rLine 2 passed over: \"1,2,4\"."},
        {{"1.,2.,3.,4.", "Tiefe {ft.},Neigung,Richtung,East (ft.)", data},
         1,
         -1,
         EColumnsUnit::Feet,
         "the heading",
         {0},
         "\rLine 1 passed over: \"1.,2.,3.,4.\"."},
        {{"UNITS: METRES", "1,2,3,4", "Bearing (True),Northing (metre),Profundidad,Neigung", "40,12.5,300,7"},
         2,
         -1,
         EColumnsUnit::Metres,
         "line 1",
         {0, 1},
         "\rLines 1\u20132 passed over: \"UNITS: METRES\", \"1,2,3,4\"."},
        // A heading whose depth cell is led by its kind and ends in its unit ("MD AH FT") is no units row,
        // under column numbers or a title; a units row's cell is led by its unit ("ft MD").
        {{"", "Date: 2026-03-04", "-----,-----,-----,-----", "1,2,3,4",
          "Inclinaci\u00F3n rad,MD AH FT,Mag Dip,Direction", "0.122173047639603,984.251968503937,62.3,40"},
         4,
         -1,
         EColumnsUnit::Feet,
         "the heading",
         {1, 2, 3},
         "\rLines 2\u20134 passed over: \"Date: 2026-03-04\", \"-----,-----,-----,-----\", \"1,2,3,4\"."},
        {{"Date: 2026-03-04", "Neigung,TVD m,MD RKB m,Richtung", "7,299.5,300,40"},
         1,
         -1,
         EColumnsUnit::Metres,
         "the heading",
         {0},
         "\rLine 1 passed over: \"Date: 2026-03-04\"."},
        {{"Well A-7 Definitive Survey", "(1),(2),(3)", "mdFT,Bearing (True),Inclinaci\u00F3n.\u00B0",
          "984.251968503937,40,7"},
         2,
         -1,
         EColumnsUnit::Feet,
         "the heading",
         {0, 1},
         "\rLines 1\u20132 passed over: \"Well A-7 Definitive Survey\", \"(1),(2),(3)\"."},
        {{"MD,INC,AZI", "ft MD,deg,deg", data}, 0, 1, EColumnsUnit::Feet, "line 2", {}, ""},
        // Comments and rules of any drawing between the heading and its units row.
        {{"MD,INC,AZI", "% units below", "ft,deg,deg", data},
         0,
         2,
         EColumnsUnit::Feet,
         "line 3",
         {1},
         "\rLine 2 passed over: \"% units below\"."},
        {{"MD,INC,AZI", "; units below", "ft,deg,deg", data},
         0,
         2,
         EColumnsUnit::Feet,
         "line 3",
         {1},
         "\rLine 2 passed over: \"; units below\"."},
        {{"MD,INC,AZI", "\u2550\u2550\u2550\u2550\u2550\u2550", "ft,deg,deg", data},
         0,
         2,
         EColumnsUnit::Feet,
         "line 3",
         {1},
         "\rLine 2 passed over: \"\u2550\u2550\u2550\u2550\u2550\u2550\"."},
        {{"MD,INC,AZI", "****,****,****", "ft,deg,deg", data},
         0,
         2,
         EColumnsUnit::Feet,
         "line 3",
         {1},
         "\rLine 2 passed over: \"****,****,****\"."},
        {{"\u2554\u2550\u2550\u2557", "MD,INC,AZI", "\u2500\u2500,\u2500\u2500,\u2500\u2500", "m,deg,deg", data},
         1,
         3,
         EColumnsUnit::Metres,
         "line 4",
         {0, 2},
         "\rLines 1, 3 passed over: \"\u2554\u2550\u2550\u2557\", \"\u2500\u2500,\u2500\u2500,\u2500\u2500\"."},
        // The units row is the line under the heading; a units line above it is named.
        {{"ft,,", "MD,INC,AZI", "m,deg,deg", data},
         1,
         2,
         EColumnsUnit::Metres,
         "line 3",
         {0},
         "\rLine 1, passed over, is none of a title, a comment, a rule, a key and its value or the heading with its "
         "units: \"ft\"."},
        // A key the reader knows gives the depths their unit.
        {{"Depth units: feet", "MD,INC,AZI", data},
         1,
         -1,
         EColumnsUnit::Feet,
         "line 1",
         {0},
         "\rLine 1 passed over: \"Depth units: feet\"."},
        {{"WELL: A-7", "UNITS: FEET", "MD,INC,AZI", data},
         2,
         -1,
         EColumnsUnit::Feet,
         "line 2",
         {0, 1},
         "\rLines 1\u20132 passed over: \"WELL: A-7\", \"UNITS: FEET\"."},
        {{"Units,m", "MD,INC,AZI", data},
         1,
         -1,
         EColumnsUnit::Metres,
         "line 1",
         {0},
         "\rLine 1 passed over: \"Units,m\"."},
        // ... but never over the heading's own, nor two that differ, nor a unit it does not read.
        {{"Depth units: feet", "MD (m),INC,AZI", data},
         1,
         -1,
         EColumnsUnit::Metres,
         "the heading",
         {0},
         "\rLine 1 passed over: \"Depth units: feet\".\rLine 1 says the depths are in feet, but the heading gives "
         "metres."},
        {{"Units: ft", "MD,INC,AZI", "m,deg,deg", data},
         1,
         2,
         EColumnsUnit::Metres,
         "line 3",
         {0},
         "\rLine 1 passed over: \"Units: ft\".\rLine 1 says the depths are in feet, but line 3 gives metres."},
        {{"Units: ft", "Depth units: m", "MD,INC,AZI", data},
         2,
         -1,
         EColumnsUnit::None,
         "",
         {0, 1},
         "\rLines 1\u20132 passed over: \"Units: ft\", \"Depth units: m\"."},
        {{"Time units: m", "MD,INC,AZI", data},
         1,
         -1,
         EColumnsUnit::None,
         "",
         {0},
         "\rLine 1 passed over: \"Time units: m\"."},
        {{"Units of length = ft", "MD,INC,AZI", data},
         1,
         -1,
         EColumnsUnit::Feet,
         "line 1",
         {0},
         "\rLine 1 passed over: \"Units of length = ft\"."},
        {{"Depth Unit: US Survey Feet", "MD,INC,AZI", data},
         1,
         -1,
         EColumnsUnit::None,
         "line 1",
         {0},
         "\rLine 1 passed over: \"Depth Unit: US Survey Feet\".\rLine 1 gives the depths the unit \"US Survey "
         "Feet\", which cannot be read: only m and ft."},
        {{"Depth Unit: US Survey Feet", "MD (ft),INC,AZI", data},
         1,
         -1,
         EColumnsUnit::Feet,
         "the heading",
         {0},
         "\rLine 1 passed over: \"Depth Unit: US Survey Feet\".\rLine 1 says the depths are in \"US Survey "
         "Feet\", but the heading gives feet."},
        // A key of the depths' unit in a length it does not read gives a unit that cannot be read: refused.
        {{"Depth units: furlongs", "MD,INC,AZI", data},
         1,
         -1,
         EColumnsUnit::None,
         "line 1",
         {0},
         "\rLine 1 passed over: \"Depth units: furlongs\".\rLine 1 gives the depths the unit \"furlongs\", which "
         "cannot be read: only m and ft."},
        // A line of no kind is named.
        {{"a,b,c", "MD (ft),INC,AZI", data},
         1,
         -1,
         EColumnsUnit::Feet,
         "the heading",
         {0},
         "\rLine 1, passed over, is none of a title, a comment, a rule, a key and its value or the heading with its "
         "units: \"a,b,c\"."},
        // A line of a kind read and one of none, each said once.
        {{"Well: A-7", "a,b,c", "MD (ft),INC,AZI", data},
         2,
         -1,
         EColumnsUnit::Feet,
         "the heading",
         {0, 1},
         "\rLine 1 passed over: \"Well: A-7\".\rLine 2, passed over, is none of a title, a comment, a rule, a key "
         "and its value or the heading with its units: \"a,b,c\"."},
        // A second heading, or units again, under the first station.
        {{"MD (ft),INC,AZI", data, "600,20,45", "MD (m),INC,AZI", "900,30,50"},
         0,
         -1,
         EColumnsUnit::Feet,
         "the heading",
         {},
         "\rLine 4 names the columns again under the first station: \"MD (m),INC,AZI\"" + again},
        {{"MD,INC,AZI", "ft,deg,deg", data, "", "# part 2", "m,deg,deg", "900,30,50"},
         0,
         1,
         EColumnsUnit::Feet,
         "line 2",
         {},
         "\rLine 6 gives units again under the first station: \"m,deg,deg\"" + again},
        {{"MD (ft),INC,AZI", data, "Depth units: m", "900,30,50"},
         0,
         -1,
         EColumnsUnit::Feet,
         "the heading",
         {},
         "\rLine 3 gives units again under the first station: \"Depth units: m\"" + again},
        // A second heading of names this program does not know: its unit cannot be told, so it stops the reading too.
        {{"Tiefe ft.,Neigung,Richtung", data, "600,20,45", "Tiefe (M),Neigung,Richtung", "900,30,50"},
         0,
         -1,
         EColumnsUnit::Feet,
         "the heading",
         {},
         "\rLine 4 holds only words under the first station and may head the columns again: \"Tiefe "
         "(M),Neigung,Richtung\"" +
             again},
        {{"1,2,4", "x,y,z"}, 1, -1, EColumnsUnit::None, "", {0}, "\rLine 1 passed over: \"1,2,4\"."},
        // Near misses: a station that only looks like numbers, lines under the stations that head nothing.
        {{"1,2,4", data}, -1, -1, EColumnsUnit::None, "", {}, ""},
        {{"2,3,4", "MD,INC,AZI", data},
         -1,
         -1,
         EColumnsUnit::None,
         "",
         {},
         "\rLine 2 names the columns again under the first station: \"MD,INC,AZI\"" + again},
        {{"MD (ft),INC,AZI", data, "# end", "-----", "Tie-in,0,0", "Checked by,J. Smith", "End of survey"},
         0,
         -1,
         EColumnsUnit::Feet,
         "the heading",
         {},
         ""},
        {{"Company,Acme,Drilling", "MD (ft),INC,AZI", data},
         1,
         -1,
         EColumnsUnit::Feet,
         "the heading",
         {0},
         "\rLine 1, passed over, is none of a title, a comment, a rule, a key and its value or the heading with its "
         "units: \"Company,Acme,Drilling\"."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(Shown(c.lines));
        const TImportColumns columns = TImportColumns::OfLines(c.lines);
        EXPECT_EQ(columns.HeadingLine(), c.heading);
        EXPECT_EQ(columns.UnitsLine(), c.units);
        EXPECT_EQ(columns.DepthUnit(columns.Picks()[0]), c.depthUnit);
        EXPECT_EQ(columns.UnitSource(columns.Picks()[0]), c.source);
        EXPECT_EQ(columns.PassedLines(), c.passed);
        EXPECT_EQ(columns.PassedText(), c.passedText);
    }
}

// A comment may start with a star, and a key of units may be set off from
// its value by blanks alone; their near misses are neither.
TEST(ImportColumns, AStarCommentAndAKeyOfUnitsWithoutAMarkAreReadAndTheirNearMissesAreNot)
{
    struct TCase {
        std::vector<std::string> lines;
        int units;
        EColumnsUnit depthUnit;
        const char* source;
        bool refused = false;
    };
    const std::string data = "300,10,40";
    const TCase cases[] = {
        {{"MD,INC,AZI", "* survey of 12 May", "ft,deg,deg", data}, 2, EColumnsUnit::Feet, "line 3"},
        {{"MD,INC,AZI", "*survey", "m,deg,deg", data}, 2, EColumnsUnit::Metres, "line 3"},
        {{"MD,INC,AZI", "** note: depths below", "ft,deg,deg", data}, 2, EColumnsUnit::Feet, "line 3"},
        {{"MD,INC,AZI", "****", "ft,deg,deg", data}, 2, EColumnsUnit::Feet, "line 3"},
        // Stars before no letter make no comment: the units row is not looked for past them.
        {{"MD,INC,AZI", "*300,10,40", "ft,deg,deg", data}, -1, EColumnsUnit::None, ""},
        {{"MD,INC,AZI", "*,*,*", "ft,deg,deg", data}, -1, EColumnsUnit::None, ""},
        // A one-field line of no kind between the heading and its units row is
        // passed over and named in the question, as a title there is.
        {{"MD,INC,AZI", "* 300", "ft,deg,deg", data}, 2, EColumnsUnit::Feet, "line 3"},
        {{"MD,INC,AZI", "*", "ft,deg,deg", data}, 2, EColumnsUnit::Feet, "line 3"},
        {{"MD,INC,AZI", "x survey", "ft,deg,deg", data}, 2, EColumnsUnit::Feet, "line 3"},
        {{"MD,INC,AZI", "* \u00B0", "ft,deg,deg", data}, 2, EColumnsUnit::Feet, "line 3"},
        // A key of units and its length, blanks apart.
        {{"UNITS ft", "MD,INC,AZI", data}, -1, EColumnsUnit::Feet, "line 1"},
        {{"Units   FEET", "MD,INC,AZI", data}, -1, EColumnsUnit::Feet, "line 1"},
        {{"Depth units m", "MD,INC,AZI", data}, -1, EColumnsUnit::Metres, "line 1"},
        {{"UNITS\tft", "MD,INC,AZI", data}, -1, EColumnsUnit::Feet, "line 1"},
        // ... but not a scale, another quantity, a word beside the unit, a unit of no length.
        {{"UNITS 0.1 ft", "MD,INC,AZI", data}, -1, EColumnsUnit::None, ""},
        {{"UNITS ft deg deg", "MD,INC,AZI", data}, -1, EColumnsUnit::None, ""},
        {{"Time units s", "MD,INC,AZI", data}, -1, EColumnsUnit::None, ""},
        {{"UNITS deg", "MD,INC,AZI", data}, -1, EColumnsUnit::None, ""},
        {{"UNITS US ft", "MD,INC,AZI", data}, -1, EColumnsUnit::None, ""},
        {{"UNITS ft RKB", "MD,INC,AZI", data}, -1, EColumnsUnit::None, ""},
        {{"Depth 300 ft", "MD,INC,AZI", data}, -1, EColumnsUnit::None, ""},

        {{"No units ft", "MD,INC,AZI", data}, -1, EColumnsUnit::None, ""},

        {{"UNITS ft,x", "MD,INC,AZI", data}, -1, EColumnsUnit::None, ""},
        {{"UNITS", "MD,INC,AZI", data}, -1, EColumnsUnit::None, ""},
        // US survey feet in a units row are refused, as in a heading.
        {{"MD,INC,AZI", "usft,deg,deg", data}, 1, EColumnsUnit::None, "line 2", true},
        // ... and in a key's line, where no depth is read in them, nor in km.
        {{"UNITS usft", "MD,INC,AZI", data}, -1, EColumnsUnit::None, "line 1", true},
        {{"Units usft", "MD,INC,AZI", data}, -1, EColumnsUnit::None, "line 1", true},
        {{"UNITS km", "MD,INC,AZI", data}, -1, EColumnsUnit::None, "line 1", true},
        {{"Depth Unit: US Survey Feet", "MD,INC,AZI", data}, -1, EColumnsUnit::None, "line 1", true},
        {{"Depth units,US survey ft", "MD,INC,AZI", data}, -1, EColumnsUnit::None, "line 1", true},
        {{"UNITS ftUS", "MD,INC,AZI", data}, -1, EColumnsUnit::None, "line 1", true},
        // The heading's own unit is read, the key's said beside it.
        {{"Depth Unit: US Survey Feet", "MD (ft),INC,AZI", data}, -1, EColumnsUnit::Feet, "the heading"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(Shown(c.lines));
        const TImportColumns columns = TImportColumns::OfLines(c.lines);
        EXPECT_EQ(columns.UnitsLine(), c.units);
        EXPECT_EQ(columns.DepthUnit(columns.Picks()[0]), c.depthUnit);
        EXPECT_EQ(columns.UnitSource(columns.Picks()[0]), c.source);
        EXPECT_EQ(columns.Refusal(columns.Picks()).empty(), !c.refused) << columns.Refusal(columns.Picks());
        // A line between the heading and its units row is never passed over unsaid.
        if (c.units == 2) {
            EXPECT_EQ(columns.PassedLines(), std::vector<int>{1});
        }
    }
}

// A text of the file reaches a message with its controls, stray bytes and
// direction marks shown, never acting on the message around it.
TEST(ImportColumns, AQuotedTextShowsItsControlsAndDirectionMarks)
{
    const std::pair<std::string, std::string> cases[] = {
        {std::string("MD\0x", 4), "\"MD\\x00x\""},
        {"a\tb\rc\nd\x1B[2J", "\"a\\x09b\\x0Dc\\x0Ad\\x1B[2J\""},
        {"MD \u202E)tf(", "\"MD \\u202E)tf(\""},
        {"\u2066x\u2069\u200F\u061C\u2028", "\"\\u2066x\\u2069\\u200F\\u061C\\u2028\""},
        {"\xC2\x85z\x7F", "\"\\x85z\\x7F\""},
        {std::string("\xFF\xFEM\0D", 5), "\"\\xFF\\xFEM\\x00D\""},
        {"Relev\u00E9 \u00B0 \u2550", "\"Relev\u00E9 \u00B0 \u2550\""},
    };
    for (const auto& [text, quoted] : cases) EXPECT_EQ(TImportColumns::Quoted(text), quoted);
    // Cut to the same bytes of the file, whatever their escapes.
    EXPECT_EQ(
        TImportColumns::Quoted(std::string(50, '\0')), "\"" + [] {
            std::string escapes;
            for (int n = 0; n < 40; ++n) escapes += "\\x00";
            return escapes;
        }() + "...\"");
    const TImportColumns columns = TImportColumns::OfLines({"Well \u202EA-7", "MD,INC,AZI", "300,10,40"});
    EXPECT_EQ(columns.PassedText(), "\rLine 1 passed over: \"Well \\u202EA-7\".");
}

// Two columns named as one kind: the question names both and which is read.
TEST(ImportColumns, TwoColumnsOfOneKindAreAskedAboutNamingBothAndTheOneRead)
{
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"MD (m),Inc,Azimuth (Grid),Azimuth (True)", "300,10,39,40"},
         "\rColumn 3 \"Azimuth (Grid)\" names azimuths too; azimuths are read from column 4 \"Azimuth (True)\", as "
         "the stations hold azimuths from true north."},
        {{"MD (m),Inc,Azimut,Azimut (grid)", "300,10,40,39"},
         "\rColumn 4 \"Azimut (grid)\" names azimuths too; azimuths are read from column 3 \"Azimut\", as the "
         "stations hold azimuths from true north."},
        {{"MD (m),MD (ft),Inc,Azi", "300,984.25,10,40"},
         "\rColumn 2 \"MD (ft)\" names depths too; depths are read from column 1 \"MD (m)\", the first that names "
         "them."},
        {{"MD,Inc,Azi,Azi (Grid),Azimuth (Mag)", "300,10,40,39,38"},
         "\rColumns 4 \"Azi (Grid)\", 5 \"Azimuth (Mag)\" name azimuths too; azimuths are read from column 3 \"Azi\", "
         "as the stations hold azimuths from true north."},
        // Other kinds beside: nothing to say.
        {{"MD (m),TVD (m),Inc,Azi", "300,299,10,40"}, ""},
        {{"MD (m),Inc,Azi,Dip (mag)", "300,10,40,-62"}, ""},
        {{"MD (m),Inc,Azimuth (True)", "300,10,40"}, ""},
    };
    for (const auto& [lines, said] : cases) {
        SCOPED_TRACE(Shown(lines));
        const TImportColumns columns = TImportColumns::OfLines(lines);
        EXPECT_EQ(columns.RivalsText(columns.Picks()), said);
        EXPECT_EQ(columns.InDoubt(columns.Picks()), !said.empty() || !columns.DepthDoubt(columns.Picks()[0]).empty());
        EXPECT_NE(columns.ReadingText(columns.Picks()).find(said), std::string::npos);
    }
    // A grid azimuth picked by hand is said to be read, with the true one beside it.
    const TImportColumns columns =
        TImportColumns::OfLines({"MD (m),Inc,Azimuth (Grid),Azimuth (True)", "300,10,39,40"});
    EXPECT_EQ(columns.RivalsText({0, 1, 2}),
              "\rColumn 4 \"Azimuth (True)\" names azimuths too; azimuths are read from column 3 \"Azimuth (Grid)\", "
              "though the stations hold azimuths from true north.");
}

// A listing whose columns tabs, semicolons or spaces separate is named as
// such; one that commas separate is read as before, whatever its titles hold.
TEST(ImportColumns, ColumnsSeparatedOtherwiseThanByCommasAreNamedSo)
{
    const std::pair<std::vector<std::string>, std::pair<const char*, std::size_t>> cases[] = {
        {{"Teufe [m]\tInklination\tAzimut", "120.0\t0.8\t301.5"}, {"tabs", 0}},
        {{"Profondeur (m);Inclinaison;Azimut", "250,5;3,2;210,0"}, {"semicolons", 0}},
        {{"   MD(m)     Inc(deg)    Azi(deg)", "   300.00      1.00       10.00"}, {"spaces", 0}},
        {{"MD Inc Azi", "300 10 40"}, {"spaces", 0}},
        {{"Survey of well A", "", "MD\tINC\tAZI", "", "300\t10\t40"}, {"tabs", 2}},
        {{"300;10;40", "330;11;41"}, {"semicolons", 0}},
        // Commas separate the columns: read as they always were.
        {{"MD,INC,AZI", "300,10,40"}, {"", 0}},
        {{"Well\tRig\tField", "A-7\tK12\tNorth", "MD,INC,AZI", "300,10,40"}, {"", 0}},
        {{"Survey of well A", "Run two of four", "Measured Depth (ft),Inc,Azi", "1000, 5, 100"}, {"", 0}},
        {{"MD (m);comment,INC,AZI", "300,10,40"}, {"", 0}},
        {{"300,10,40", "330,11,41"}, {"", 0}},
        {{"Depth (m)  Inc", "300  10"}, {"", 0}},
        {{"MD\tINC\tAZI"}, {"", 0}},
        {{}, {"", 0}},
        // Titles of words with single blanks, and blanks inside the comma fields.
        {{"Client: North Sea Energy", "Well: Tarn 4 Pilot",
          "Measured Depth (m),Inclination (deg),Azimuth (deg),Time Stamp", "300,10,40,2026-11-02 14:03",
          "330,11,41,2026-11-02 14:09"},
         {"", 0}},
        // Tabs under a title of comma fields: the stations are what counts.
        {{"Well,Tarn 4,Rig,K12", "MD\tInc\tAzi", "100\t1\t10", "130\t2\t12"}, {"tabs", 1}},
        {{"Well,Tarn 4,Rig,K12", "", "# from the rig", "100\t1\t10", "130\t2\t12"}, {"tabs", 3}},
        // Comma titles or a signature of words are no comma stations: the table's own separator is named.
        {{"Well,Tarn 4,Rig,K12", "Field,North Sea,Block,7", "MD\tInc\tAzi", "100\t1\t10", "130\t2\t12"}, {"tabs", 2}},
        {{"MD;INC;AZI", "300;10;40", "330;11;41", "Checked by,JS,2026-11-02"}, {"semicolons", 0}},
        {{"Run;1;A", "Tool;G;7", "MD,INC,AZI", "300,10,40", "Checked by,JS,2026-11-02"}, {"", 0}},
        // Lines of tabs under comma stations are no reason to refuse them.
        {{"MD,INC,AZI", "300,10,40", "330,11,41", "End\tof\tlist", "x\ty\tz"}, {"", 0}},
        // Two blanks inside every comma field.
        {{"Measured  Depth (m),Inclination  (deg),Azimuth  (deg)", "300  m,10  deg,40  deg", "330  m,11  deg,41  deg"},
         {"", 0}},
        // Single blanks separate numbers only.
        {{"Depth Inc Azi Tool", "300 10 40", "330 11 41"}, {"spaces", 1}},
    };
    // Many titles of three words above the table.
    const auto underTitles = [](std::size_t titles, std::vector<std::string> table) {
        std::vector<std::string> lines(titles, "a b c");
        lines.insert(lines.end(), table.begin(), table.end());
        return lines;
    };
    std::vector<std::string> stamped{"MD,INC,AZI,Time"};
    for (int n = 0; n < 2000; ++n) stamped.push_back(std::to_string(300 + n) + ",10,40,2026-11-02 14:03");
    const std::pair<std::vector<std::string>, std::pair<const char*, std::size_t>> titled[] = {
        {underTitles(999, stamped), {"", 0}},
        {underTitles(998, {"MD\tINC\tAZI", "300\t10\t40", "330\t11\t41"}), {"tabs", 998}},
    };
    const auto check = [](const std::vector<std::string>& lines, const std::pair<const char*, std::size_t>& expected) {
        std::vector<std::vector<std::string>> rows;
        for (const std::string& line : lines) rows.push_back(SplitDelimited(line, ','));
        std::size_t line = 99;
        EXPECT_EQ(TImportColumns::OtherSeparator(lines, rows, line), expected.first);
        EXPECT_EQ(line, *expected.first ? expected.second : 99);
    };
    for (const auto& [lines, expected] : cases) {
        SCOPED_TRACE(Shown(lines));
        check(lines, expected);
    }
    for (const auto& [lines, expected] : titled) {
        SCOPED_TRACE(std::to_string(lines.size()) + " lines, the last " + lines.back());
        check(lines, expected);
    }
}

// A unit written on each depth is the one the depths are read in, and said so.
TEST(ImportColumns, DepthsThatCarryTheirUnitAreSaidToBeReadInIt)
{
    const TImportColumns bare = TImportColumns::OfLines({"MD,INC,AZI", "1000ft,5,100"});
    const TImportColumns::TPicks picks = bare.Picks();
    EXPECT_EQ(bare.ReadingTextWithDepthUnit(picks, true, false),
              "\rDepths are read in metres, as the Depth Unit says: the file names no unit for them.");
    EXPECT_EQ(bare.ReadingTextWithDepthUnit(picks, true, false, {0, 2, 0, "1000ft", {}, {}, {}, 0, {}}),
              "\rDepths are read in feet, as each depth says (\"1000ft\").");
    EXPECT_EQ(bare.ReadingTextWithDepthUnit(picks, false, false, {2, 0, 0, "300 m", {}, {}, {}, 0, {}}),
              "\rDepths are read in metres, as each depth says (\"300 m\").");
    EXPECT_EQ(bare.ReadingTextWithDepthUnit(picks, true, false, {0, 1, 1, "1000ft", {}, {}, {}, 0, {}}),
              "\rDepths are read in the unit written on each where one is (\"1000ft\"); 1 depth carries none and is "
              "read in metres, as the Depth Unit says, though the others carry one.");
    EXPECT_EQ(bare.ReadingTextWithDepthUnit(picks, false, false, {1, 1, 0, "300m", {}, {}, {}, 0, {}}),
              "\rDepths are read in the unit written on each (\"300m\").");
    // A unit this program cannot read was written all the same: the file is never said to name none.
    TImportDepthsWritten unread{0, 0, 2, {}, {}, {}, "3400", 1, "3280.8'"};
    EXPECT_EQ(bare.ReadingTextWithDepthUnit(picks, true, false, unread),
              "\rDepths are read in metres, as the Depth Unit says. \"3280.8'\" carries a unit this program cannot "
              "read, and is not taken.");
    EXPECT_EQ(bare.ReadingTextWithDepthUnit(picks, false, false, unread, true),
              "\rDepths are read in feet, as the Depth Unit says and as confirmed. \"3280.8'\" carries a unit this "
              "program cannot read, and is not taken.");
    EXPECT_EQ(bare.ReadingTextWithDepthUnit(picks, true, false, {0, 1, 1, "1000ft", {}, {}, {}, 1, "1100'"}, true),
              "\rDepths are read in the unit written on each where one is (\"1000ft\"); 1 depth carries none and is "
              "read in metres, as the Depth Unit says and as confirmed. \"1100'\" carries a unit this program cannot "
              "read, and is not taken.");
    // The file's own unit is said as before.
    const TImportColumns headed = TImportColumns::OfLines({"MD (ft),INC,AZI", "1000ft,5,100"});
    EXPECT_EQ(headed.ReadingTextWithDepthUnit(headed.Picks(), true, false, {0, 1, 0, "1000ft", {}, {}, {}, 0, {}}),
              "\rDepths are read in feet, as the heading says.");
}

// A key naming the depths' unit gives them one, read or refused naming the
// line, whatever length its value is; other keys only where the value is a
// length; two keys that differ give none, one that cannot be read refused.
TEST(ImportColumns, AKeyOfTheDepthUnitInALengthNotReadIsRefusedNamingTheLine)
{
    struct TCase {
        std::vector<std::string> lines;
        EColumnsUnit depthUnit;
        // The text the refusal quotes; "" where there is none.
        const char* refusedText;
    };
    const std::string data = "300,10,40";
    const TCase cases[] = {
        {{"Depth Unit: fathoms", "MD,Inc,Azi", data}, EColumnsUnit::None, "fathoms"},
        {{"Depth Unit: cm", "MD,Inc,Azi", data}, EColumnsUnit::None, "cm"},
        {{"Depth Units: mm", "MD,Inc,Azi", data}, EColumnsUnit::None, "mm"},
        {{"Depth Unit: in", "MD,Inc,Azi", data}, EColumnsUnit::None, "in"},
        {{"Length unit: inches", "MD,Inc,Azi", data}, EColumnsUnit::None, "inches"},
        {{"Units of depth: fathoms", "MD,Inc,Azi", data}, EColumnsUnit::None, "fathoms"},
        {{"MD units,0.1 ft", "MD,Inc,Azi", data}, EColumnsUnit::None, "0.1 ft"},
        // A key of units alone, where the value is a length.
        {{"Units: fathoms", "MD,Inc,Azi", data}, EColumnsUnit::None, "fathoms"},
        {{"UNITS cm", "MD,Inc,Azi", data}, EColumnsUnit::None, "cm"},
        {{"Units: inch", "MD,Inc,Azi", data}, EColumnsUnit::None, "inch"},
        // Two keys that differ, one a length not read: refused, never read in the other.
        {{"Depth Unit: ft", "Depth Unit: fathoms", "MD,Inc,Azi", data}, EColumnsUnit::None, "fathoms"},
        {{"Depth Unit: fathoms", "Depth Unit: ft", "MD,Inc,Azi", data}, EColumnsUnit::None, "fathoms"},
        // What is read stays read.
        {{"Depth Unit: ft", "MD,Inc,Azi", data}, EColumnsUnit::Feet, ""},
        {{"Units of depth: metric", "MD,Inc,Azi", data}, EColumnsUnit::Metres, ""},
        {{"Depth Unit: ft", "Depth Unit: feet", "MD,Inc,Azi", data}, EColumnsUnit::Feet, ""},
        // A key of no depth's unit, or a key of units alone whose value is no length, gives none.
        {{"Units: in", "MD,Inc,Azi", data}, EColumnsUnit::None, ""},
        {{"Units: SI", "MD,Inc,Azi", data}, EColumnsUnit::None, ""},
        {{"Time units: s", "MD,Inc,Azi", data}, EColumnsUnit::None, ""},
        {{"Casing: 244.5 mm", "MD,Inc,Azi", data}, EColumnsUnit::None, ""},
        {{"Depth: 3000 ft", "MD,Inc,Azi", data}, EColumnsUnit::None, ""},
        {{"Survey in progress", "MD,Inc,Azi", data}, EColumnsUnit::None, ""},
        // The heading's own unit is read; the key's is said beside it.
        {{"Depth Unit: fathoms", "MD (m),Inc,Azi", data}, EColumnsUnit::Metres, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(Shown(c.lines));
        const TImportColumns columns = TImportColumns::OfLines(c.lines);
        const TImportColumns::TPicks picks = columns.Picks();
        EXPECT_EQ(columns.DepthUnit(picks[0]), c.depthUnit);
        const std::string refusal = columns.Refusal(picks);
        if (*c.refusedText) {
            EXPECT_NE(refusal.find("gives the depths the unit " + TImportColumns::Quoted(c.refusedText) +
                                   ", which cannot be read"),
                      std::string::npos)
                << refusal;
            EXPECT_EQ(refusal.rfind("Line ", 0), 0u) << refusal;
        } else {
            EXPECT_EQ(refusal, "");
        }
    }
    // A title's words are no length: "in" and the like never make a line say one.
    const TImportColumns titled = TImportColumns::OfLines({"Survey in Tarn 4", "MD,Inc,Azi", data});
    EXPECT_EQ(titled.ReadingTextWithDepthUnit(titled.Picks(), true, false),
              "\rDepths are read in metres, as the Depth Unit says: the file names no unit for them.");
    // A passed-over line that names fathoms or centimetres puts the bare depths in doubt.
    for (const char* line : {"Rig floor: 9 fathoms above sea", "Casing shoe at 24450 cm"}) {
        const TImportColumns passed = TImportColumns::OfLines({line, "MD,Inc,Azi", data});
        EXPECT_NE(passed.ReadingTextWithDepthUnit(passed.Picks(), true, false).find("passed over, says"),
                  std::string::npos)
            << line;
    }
}

// A line above the stations that says the azimuths are from grid or
// magnetic north puts the azimuth column in doubt, named with the line;
// true north, a convergence or a declination given needs no word of it.
TEST(ImportColumns, ALineAboveThatSaysTheAzimuthsNorthIsAskedAbout)
{
    const std::string grid = " says grid north, and no grid convergence is applied; azimuths are read as written.";
    const std::string magnetic = " says magnetic north, and no declination is applied; azimuths are read as written.";
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"North Reference: Grid", "MD (m),INC,AZI", "300,10,40"}, "\rLine 1 \"North Reference: Grid\"" + grid},
        {{"Azimuth reference: Grid North", "MD (m),INC,AZI", "300,10,40"},
         "\rLine 1 \"Azimuth reference: Grid North\"" + grid},
        {{"Well: A-7", "North: Magnetic", "MD (m),INC,AZI", "300,10,40"}, "\rLine 2 \"North: Magnetic\"" + magnetic},
        {{"# Azimuths referenced to grid north", "MD (m),INC,AZI", "300,10,40"},
         "\rLine 1 \"# Azimuths referenced to grid north\"" + grid},
        {{"North Reference,GN", "MD (m),INC,AZI", "300,10,40"}, "\rLine 1 \"North Reference,GN\"" + grid},
        {{"Azi ref: MN", "MD (m),INC,AZI", "300,10,40"}, "\rLine 1 \"Azi ref: MN\"" + magnetic},
        // The first such line is the one named; the heading's own north is said beside it.
        {{"North: Magnetic", "North: Grid", "MD (m),INC,Azi (Grid)", "300,10,40"},
         "\r\"Grid\" in the heading \"Azi (Grid)\" says grid north, and no grid convergence is applied; line 1 "
         "\"North: Magnetic\"" +
             magnetic},
        {{"North Reference: Grid/Magnetic", "MD (m),INC,AZI", "300,10,40"},
         "\rLine 1 \"North Reference: Grid/Magnetic\" names grid and magnetic north, and neither grid convergence "
         "nor declination is applied; azimuths are read as written."},
        // ... and near misses.
        {{"North Reference: True", "MD (m),INC,AZI", "300,10,40"}, ""},
        {{"Grid Convergence: 1.5 deg", "MD (m),INC,AZI", "300,10,40"}, ""},
        {{"Grid North Convergence: 1.5", "MD (m),INC,AZI", "300,10,40"}, ""},
        {{"Magnetic Declination: 2.1 E", "MD (m),INC,AZI", "300,10,40"}, ""},
        {{"Magnetic Dip: 71.2", "MD (m),INC,AZI", "300,10,40"}, ""},
        {{"Grid: UTM 31N", "MD (m),INC,AZI", "300,10,40"}, ""},
        {{"Northing: 6712345", "MD (m),INC,AZI", "300,10,40"}, ""},
        // A footer under the stations says the azimuths' north as well as a line above them.
        {{"MD (m),INC,AZI", "300,10,40", "North Reference: Grid"}, "\rLine 3 \"North Reference: Grid\"" + grid},
    };
    for (const auto& [lines, said] : cases) {
        SCOPED_TRACE(Shown(lines));
        const TImportColumns columns = TImportColumns::OfLines(lines);
        const std::string reading = columns.ReadingText(columns.Picks());
        if (said.empty()) {
            EXPECT_EQ(columns.NorthLineDoubt(), "");
            EXPECT_EQ(reading.find(" north,"), std::string::npos) << reading;
        } else {
            EXPECT_TRUE(columns.InDoubt(columns.Picks()));
            EXPECT_NE(reading.find(said), std::string::npos) << reading;
        }
    }
}

}  // namespace
