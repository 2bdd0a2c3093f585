// The heading fields of survey listings: which column each names and in
// which unit, as this program and others write them.
#include <gtest/gtest.h>

#include <array>
#include <span>
#include <tuple>
#include <utility>

#include "core/SurveyLogs/ImportHeading.h"

namespace {

using EColumn = TImportHeading::EColumn;
using EUnit = TImportHeading::EUnit;

// A heading field and how it is read: the column it names, its unit and the
// unit as written, and whether it heads a borehole's dips.
struct THeadingCase {
    const char* field;
    EColumn column;
    EUnit unit;
    const char* unitText;
    bool dip = false;
};

// Each case's field read as the case says, the field kept as it is.
void ExpectEachReadAsSaid(std::span<const THeadingCase> cases)
{
    for (const THeadingCase& c : cases) {
        SCOPED_TRACE(c.field);
        const TImportHeading heading(c.field);
        EXPECT_EQ(heading.Column(), c.column);
        EXPECT_EQ(heading.Unit(), c.unit);
        EXPECT_EQ(heading.UnitText(), c.unitText);
        EXPECT_EQ(heading.Dip(), c.dip);
        EXPECT_EQ(heading.Field(), c.field);
    }
}

TEST(ImportHeading, NamesTheColumnsSurveysAreWrittenWith)
{
    const THeadingCase cases[] = {
        // This program's CSV export and LAS curves.
        {"Depth (m)", EColumn::Depth, EUnit::Metres, "m"},
        {"Depth (ft)", EColumn::Depth, EUnit::Feet, "ft"},
        {" Azimuth", EColumn::Azimuth, EUnit::None, ""},
        {" Inclination", EColumn::Inclination, EUnit::None, ""},
        {"MD", EColumn::Depth, EUnit::None, ""},
        {"AZIM", EColumn::Azimuth, EUnit::None, ""},
        {"INCLIN", EColumn::Inclination, EUnit::None, ""},
        {"DEPT", EColumn::Depth, EUnit::None, ""},
        // Other programs' headings, with a unit suffix or one in brackets.
        {"md_m", EColumn::Depth, EUnit::Metres, "m"},
        {"azi_deg", EColumn::Azimuth, EUnit::Degrees, "deg"},
        {"inc_deg", EColumn::Inclination, EUnit::Degrees, "deg"},
        {"Measured Depth", EColumn::Depth, EUnit::None, ""},
        {"Measured Depth [ft]", EColumn::Depth, EUnit::Feet, "ft"},
        {"measured depth ft", EColumn::Depth, EUnit::Feet, "ft"},
        {"Azim", EColumn::Azimuth, EUnit::None, ""},
        {"Incl", EColumn::Inclination, EUnit::None, ""},
        {"MD (ft)", EColumn::Depth, EUnit::Feet, "ft"},
        {"MD(usft)", EColumn::Depth, EUnit::Other, "usft"},
        {"MD-Feet", EColumn::Depth, EUnit::Feet, "Feet"},
        {"Az [\u00B0]", EColumn::Azimuth, EUnit::Degrees, "\u00B0"},
        {"INC (Degrees)", EColumn::Inclination, EUnit::Degrees, "Degrees"},
        {"True Azimuth", EColumn::Azimuth, EUnit::None, ""},
        // A unit the column cannot be in is named, never taken for another.
        {"Depth (km)", EColumn::Depth, EUnit::Other, "km"},
        {"MD (deg)", EColumn::Depth, EUnit::Other, "deg"},
        {"Inc (rad)", EColumn::Inclination, EUnit::Other, "rad"},
        {"azi_m", EColumn::Azimuth, EUnit::Other, "m"},
        // Not one of the three.
        {"TVD", EColumn::None, EUnit::None, ""},
        // ... its unit read all the same, should it be picked.
        {"True Vertical Depth (m)", EColumn::None, EUnit::Metres, "m"},
        {"Grid Azimuth", EColumn::None, EUnit::None, ""},
        {"Station", EColumn::None, EUnit::None, ""},
        {"mdx", EColumn::None, EUnit::None, ""},
        {"", EColumn::None, EUnit::None, ""},
    };
    ExpectEachReadAsSaid(cases);
}

// A unit is read whatever the column's name, where a heading writes one:
// in brackets, or as a whole word after the first, set off by a blank,
// '_', '-', '.', '/' or ','. A word that only looks like a unit inside
// another word, or one of another meaning, is none.
TEST(ImportHeading, AUnitIsReadWhateverTheNameButOnlyAsAWholeWordAfterTheFirst)
{
    const THeadingCase cases[] = {
        // Names the program does not know, with their unit.
        {"MD RKB (ft)", EColumn::None, EUnit::Feet, "ft", false},
        {"Hole Depth (ft)", EColumn::None, EUnit::Feet, "ft", false},
        {"Hole Depth [m]", EColumn::None, EUnit::Metres, "m", false},
        {"Bit Depth (ft)", EColumn::None, EUnit::Feet, "ft", false},
        {"Depth MD (ft)", EColumn::None, EUnit::Feet, "ft", false},
        {"Hole Depth (ft RKB)", EColumn::None, EUnit::Feet, "ft", false},
        {"Hole Depth (US ft)", EColumn::None, EUnit::Other, "US ft", false},
        {"HOLE_DEPTH_FT", EColumn::None, EUnit::Feet, "FT", false},
        {"TVD m", EColumn::None, EUnit::Metres, "m", false},
        // A known name before its unit names the column.
        {"Depth in ft", EColumn::Depth, EUnit::Feet, "ft", false},
        {"MD ft RKB", EColumn::Depth, EUnit::Feet, "ft", false},
        {"MD, ft", EColumn::Depth, EUnit::Feet, "ft", false},
        {"MD/ft", EColumn::Depth, EUnit::Feet, "ft", false},
        {"DEPTH_M", EColumn::Depth, EUnit::Metres, "M", false},
        {"Measured Depth - ft", EColumn::Depth, EUnit::Feet, "ft", false},
        {"DEPT.FT", EColumn::Depth, EUnit::Feet, "FT", false},
        {"DEPT.F", EColumn::Depth, EUnit::Feet, "F", false},
        {"DEPT .M", EColumn::Depth, EUnit::Metres, "M", false},
        {"INC.DEG", EColumn::Inclination, EUnit::Degrees, "DEG", false},
        {"AZI.DEG", EColumn::Azimuth, EUnit::Degrees, "DEG", false},
        // Units that cannot be read, or two of them: Other, to be refused.
        {"Hole Depth km", EColumn::None, EUnit::Other, "km", false},
        {"Hole Depth (km)", EColumn::None, EUnit::Other, "km", false},
        {"MD ft m", EColumn::Depth, EUnit::Other, "ft m", false},
        {"Hole Depth (ft/m)", EColumn::None, EUnit::Other, "ft/m", false},
        {"Hole Depth (ft, m)", EColumn::None, EUnit::Other, "ft, m", false},
        {"DLS (deg/100ft)", EColumn::None, EUnit::Other, "deg/100ft", false},
        // No unit: none written, a unit's letters inside a word, the first
        // word, a word of another meaning or a qualifier, a unit of a rate.
        {"DEPTH_MD", EColumn::None, EUnit::None, "", false},
        {"MD RKB", EColumn::None, EUnit::None, "", false},
        {"Depth (RKB)", EColumn::Depth, EUnit::None, "", false},
        {"Comment", EColumn::None, EUnit::None, "", false},
        {"Mft", EColumn::None, EUnit::None, "", false},
        {"Footage", EColumn::None, EUnit::None, "", false},
        {"ft", EColumn::None, EUnit::None, "", false},
        {"M.D.", EColumn::None, EUnit::None, "", false},
        {"DLS deg/100ft", EColumn::None, EUnit::None, "", false},
        {"Depth m/s", EColumn::None, EUnit::None, "", false},
        // Dips: a borehole's, not the earth field's.
        {"DIP", EColumn::None, EUnit::None, "", true},
        {"Dip (deg)", EColumn::None, EUnit::Degrees, "deg", true},
        {"DIP.DEG", EColumn::None, EUnit::Degrees, "DEG", true},
        {"Hole Dip", EColumn::None, EUnit::None, "", true},
        {"Dip Angle", EColumn::None, EUnit::None, "", true},
        {"Mag Dip", EColumn::None, EUnit::None, "", false},
        {"Magnetic Dip (deg)", EColumn::None, EUnit::Degrees, "deg", false},
        {"Dipmeter", EColumn::None, EUnit::None, "", false},
    };
    ExpectEachReadAsSaid(cases);
    // A field of megabytes of words is read to its unit.
    std::string words;
    for (int n = 0; n < 400'000; ++n) words += "Hole ";
    const TImportHeading longField(words + "ft");
    EXPECT_EQ(longField.Column(), EColumn::None);
    EXPECT_EQ(longField.Unit(), EUnit::Feet);
}

// A depth's unit written against its datum or its kind, with nothing
// between, is the unit (a heading in feet read in metres is 3.28 times
// too deep); a unit with a full stop too.
TEST(ImportHeading, AUnitGluedToItsDatumIsReadAsTheUnit)
{
    const THeadingCase cases[] = {
        {"MD_ftKB", EColumn::Depth, EUnit::Feet, "ftKB"},
        {"DEPTH_FTKB", EColumn::Depth, EUnit::Feet, "FTKB"},
        {"Depth mMD", EColumn::Depth, EUnit::Metres, "mMD"},
        {"ftMD", EColumn::None, EUnit::Feet, "ftMD"},
        {"MDft", EColumn::None, EUnit::Feet, "MDft"},
        {"mRKB", EColumn::None, EUnit::Metres, "mRKB"},
        {"Hole Depth ftRKB", EColumn::None, EUnit::Feet, "ftRKB"},
        {"MD (ftKB)", EColumn::Depth, EUnit::Feet, "ftKB"},
        {"Depth (m TVDSS)", EColumn::Depth, EUnit::Metres, "m"},
        {"Depth (ft.)", EColumn::Depth, EUnit::Feet, "ft."},
        // "in" before the unit is no part of the name.
        {"Depth in metres", EColumn::Depth, EUnit::Metres, "metres"},
        {"Hole Depth in ft", EColumn::None, EUnit::Feet, "ft"},
        {"Depth in", EColumn::None, EUnit::None, ""},
        // Glued to no datum, or a unit no depth is read in: no unit, or Other.
        {"Depth (kmMD)", EColumn::Depth, EUnit::Other, "kmMD"},
        {"MSL", EColumn::None, EUnit::None, ""},
        {"KB", EColumn::None, EUnit::None, ""},
        {"Mft", EColumn::None, EUnit::None, ""},
    };
    ExpectEachReadAsSaid(cases);
}

// A unit set off by a colon is a unit as after any other separator
// ("DEPTH:FT" in metres would be 3.28 times too deep).
TEST(ImportHeading, AUnitAfterAColonIsReadAsTheUnit)
{
    const THeadingCase cases[] = {
        {"DEPTH:FT", EColumn::Depth, EUnit::Feet, "FT"},
        {"MD: m", EColumn::Depth, EUnit::Metres, "m"},
        {"Hole Depth:ft", EColumn::None, EUnit::Feet, "ft"},
        {"INC:DEG", EColumn::Inclination, EUnit::Degrees, "DEG"},
        {"Dip:deg", EColumn::None, EUnit::Degrees, "deg", true},
        // Words after a colon that are no unit stay no unit.
        {"MD:RKB", EColumn::None, EUnit::None, ""},
        {"Time:Stamp", EColumn::None, EUnit::None, ""},
        // A unit no depth is read in, and the unit of a rate, as elsewhere.
        {"Depth:km", EColumn::Depth, EUnit::Other, "km"},
        {"Depth:m/s", EColumn::None, EUnit::None, ""},
    };
    ExpectEachReadAsSaid(cases);
}

TEST(ImportHeading, TheFirstColumnOfEachKindIsTheNamedOne)
{
    const auto named = [](std::initializer_list<const char*> fields) {
        std::vector<TImportHeading> heading;
        for (const char* field : fields) heading.emplace_back(field);
        return TImportHeading::NamedColumns(heading);
    };
    EXPECT_EQ(named({"MD", "AZIM", "INCLIN"}), (std::vector<int>{0, 2, 1}));
    EXPECT_EQ(named({"Measured Depth", "Azim", "Incl"}), (std::vector<int>{0, 2, 1}));
    EXPECT_EQ(named({"Station", "TVD", "MD", "Inc", "MD (ft)", "Az"}), (std::vector<int>{2, 3, 5}));
    EXPECT_EQ(named({"a", "Azi", "b"}), (std::vector<int>{-1, -1, 1}));
    EXPECT_EQ(named({}), (std::vector<int>{-1, -1, -1}));
    // A dip stands for the inclination only where no column is named so.
    EXPECT_EQ(named({"HOLEID", "DEPTH", "DIP", "AZIMUTH"}), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(named({"Dip", "Inc", "MD", "Az"}), (std::vector<int>{2, 1, 3}));
    EXPECT_EQ(named({"MD", "Mag Dip", "Az"}), (std::vector<int>{0, -1, 2}));
    // An offset dip, as the grids export it beside the dip, is not the hole's.
    EXPECT_EQ(named({"MD", "Offset Dip (+ down)", "Dip (+ down)", "Az"}), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(named({"MD", "Offset Dip (- down)", "Az"}), (std::vector<int>{0, -1, 2}));
}

// The sign of a dip is read only where the brackets after a dip's name
// state a sign and the way it counts, and nothing more.
TEST(ImportHeading, ADipsSignIsReadOnlyWhereItsBracketsStateItWhole)
{
    using ESign = TImportHeading::EDipSign;
    const std::pair<const char*, ESign> cases[] = {
        {"Dip (+ down)", ESign::PositiveDown},
        {"Dip [-ve up]", ESign::PositiveDown},
        {"Dip(+ down) deg", ESign::PositiveDown},
        {"Dip (+ down) (deg)", ESign::PositiveDown},
        {"Dip Angle (+ up)", ESign::PositiveUp},
        {"Dip (NEG DOWN)", ESign::PositiveUp},
        {"Dip (down)", ESign::None},
        {"Dip (+)", ESign::None},
        {"Dip +ve", ESign::None},
        {"Dip (+ dn)", ESign::None},
        {"Dip (+ downward)", ESign::None},
        {"Dip (pos. down)", ESign::None},
        {"Dip (+/- down)", ESign::None},
        {"Dip (+ ve down)", ESign::None},
        {"Dip (+ down, deg)", ESign::None},
        {"Dip (+ up down)", ESign::None},
        {"Mag Dip (+ down)", ESign::None},
        {"Inclination (+ down)", ESign::None},
        {"Dip Azimuth (+ down)", ESign::None},
    };
    for (const auto& [field, sign] : cases) {
        SCOPED_TRACE(field);
        EXPECT_EQ(TImportHeading(field).DipSign(), sign);
    }
}

// A unit glued to the end of a name of its kind, in braces, spelt "mtr",
// or a degree sign of a Windows-1252 file is read; a word beside a unit
// that is no qualifier, a scale, another kind's unit glued on, a word that
// only starts with a name, is none that can be read.
TEST(ImportHeading, AUnitGluedToANameOrInBracesIsReadAndNoNearMissIs)
{
    const THeadingCase cases[] = {
        {"DEPTHFT", EColumn::Depth, EUnit::Feet, "FT"},
        {"DepthM", EColumn::Depth, EUnit::Metres, "M"},
        {"Deptft", EColumn::Depth, EUnit::Feet, "ft"},
        {"Dipdeg", EColumn::None, EUnit::Degrees, "deg", true},
        {"Dip\u00B0", EColumn::None, EUnit::Degrees, "\u00B0", true},
        {"Azi\u00B0", EColumn::Azimuth, EUnit::Degrees, "\u00B0"},
        {"Incdegs", EColumn::Inclination, EUnit::Degrees, "degs"},
        {"DEPT.MTR", EColumn::Depth, EUnit::Metres, "MTR"},
        {"MD mtrs", EColumn::Depth, EUnit::Metres, "mtrs"},
        {"MD mts", EColumn::Depth, EUnit::Metres, "mts"},
        {"DEPTHMTS", EColumn::Depth, EUnit::Metres, "MTS"},
        {"MD {ft}", EColumn::Depth, EUnit::Feet, "ft"},
        {"Depth (ftUS)", EColumn::Depth, EUnit::Other, "ftUS"},
        {"INC (\xB0)", EColumn::Inclination, EUnit::Degrees, "\u00B0"},
        // Near misses of the glued unit: no unit.
        {"AZIM", EColumn::Azimuth, EUnit::None, ""},
        {"Depthmax", EColumn::None, EUnit::None, ""},
        {"DEPTHS", EColumn::None, EUnit::None, ""},
        {"Inclm", EColumn::None, EUnit::None, ""},
        {"Azimuthal", EColumn::None, EUnit::None, ""},
        {"DepthMD", EColumn::None, EUnit::None, ""},
        {"Depth1ft", EColumn::None, EUnit::None, ""},
        {"Mudft", EColumn::None, EUnit::None, ""},
        {"Tempdeg", EColumn::None, EUnit::None, ""},
        {"DepthFt/s", EColumn::None, EUnit::None, ""},
        {"Dipmeter", EColumn::None, EUnit::None, ""},
        // Near misses of "mtr", the braces and the degree sign.
        {"MD mtrx", EColumn::None, EUnit::None, ""},
        {"MD mt", EColumn::None, EUnit::None, ""},
        {"Mtrs", EColumn::None, EUnit::None, ""},
        {"MD mtrs/s", EColumn::None, EUnit::None, ""},
        {"MD (mtr/s)", EColumn::Depth, EUnit::Other, "mtr/s"},
        {"MD {0.1 ft}", EColumn::Depth, EUnit::Other, "0.1 ft"},
        {"MD {x}", EColumn::Depth, EUnit::Other, "x"},
        {"INC (\xBA)", EColumn::Inclination, EUnit::Other, "\u00BA"},
        {"INC (\xB0"
         "C)",
         EColumn::Inclination, EUnit::Other,
         "\u00B0"
         "C"},
        {"Temp (\xB0"
         "F)",
         EColumn::None, EUnit::Other,
         "\u00B0"
         "F"},
        // A scale, an abbreviation or a word beside the unit.
        {"Depth (0.1 ft)", EColumn::Depth, EUnit::Other, "0.1 ft"},
        {"Depth 0.1 ft", EColumn::None, EUnit::Other, "0.1 ft"},
        {"Depth 100ft", EColumn::Depth, EUnit::Other, "100ft"},
        {"Depth M D", EColumn::Depth, EUnit::Other, "M D"},
        {"MD ft xyz", EColumn::Depth, EUnit::Other, "ft xyz"},
        {"Depth M.D.", EColumn::Depth, EUnit::None, ""},
        {"Hole Depth M.D. (ft)", EColumn::None, EUnit::Feet, "ft"},
    };
    ExpectEachReadAsSaid(cases);
    EXPECT_EQ(TImportHeading("Depth M.D.").Unplaced(), "M.D.");
    EXPECT_EQ(TImportHeading("Depth T.V.D.").Unplaced(), "T.V.D.");
    EXPECT_EQ(TImportHeading("Depth").Unplaced(), "");
    EXPECT_EQ(TImportHeading("DEPT.M").Unplaced(), "");
    EXPECT_EQ(TImportHeading("MD.").Unplaced(), "");
}

// Words that say which depth or which north are no unit in brackets; beside
// them a unit is still read, and anything else is no unit that can be read.
TEST(ImportHeading, AQualifierIsNoUnitAndNoNearMissOfOneIsPassedOver)
{
    const THeadingCase cases[] = {
        {"Azimuth (True)", EColumn::Azimuth, EUnit::None, ""},
        {"Azimuth (Grid)", EColumn::Azimuth, EUnit::None, ""},
        {"Azimuth (True North)", EColumn::Azimuth, EUnit::None, ""},
        {"Azi (TN)", EColumn::Azimuth, EUnit::None, ""},
        {"Depth (MD)", EColumn::Depth, EUnit::None, ""},
        {"MD (RKB)", EColumn::Depth, EUnit::None, ""},
        {"INC (D)", EColumn::Inclination, EUnit::None, ""},
        {"Azimuth (True, deg)", EColumn::Azimuth, EUnit::Degrees, "deg"},
        {"Depth (m RKB)", EColumn::Depth, EUnit::Metres, "m"},
        // Near misses: no qualifier, so no unit that can be read.
        {"Azimuth (Truth)", EColumn::Azimuth, EUnit::Other, "Truth"},
        {"INC (DD)", EColumn::Inclination, EUnit::Other, "DD"},
        {"INC (0.1 D)", EColumn::Inclination, EUnit::Other, "0.1 D"},
        {"MD (RKB m/s)", EColumn::Depth, EUnit::Other, "RKB m/s"},
        {"MD (KB 2)", EColumn::Depth, EUnit::Other, "KB 2"},
        {"Azimuth (True) deg/100ft", EColumn::Azimuth, EUnit::None, ""},
        {"MD D", EColumn::None, EUnit::None, ""},
        {"Depth (Drillers)", EColumn::Depth, EUnit::Other, "Drillers"},
        {"Depth (ft, deg)", EColumn::Depth, EUnit::Other, "ft, deg"},
        {"Depth (TRUE ft m)", EColumn::Depth, EUnit::Other, "TRUE ft m"},
    };
    ExpectEachReadAsSaid(cases);
    // Which depth: a true vertical depth is never a measured one.
    const std::tuple<const char*, bool, bool> depths[] = {
        {"TVD (ft)", true, false},    {"Depth (TVD)", true, false},    {"Depth TVDSS", true, false},
        {"mTVD", true, false},        {"Depth T.V.D.", true, false},   {"Depth MD (ft)", false, true},
        {"MDft", false, true},        {"Measured Depth", false, true}, {"Depth M.D.", false, true},
        {"MD TVD", true, false},      {"Depth", false, false},         {"TVDX", false, false},
        {"Comment: MD", false, true},
    };
    for (const auto& [field, tvd, md] : depths) {
        SCOPED_TRACE(field);
        EXPECT_EQ(TImportHeading(field).Tvd(), tvd);
        EXPECT_EQ(TImportHeading(field).Md(), md);
    }
    const auto named = [](std::initializer_list<const char*> fields) {
        std::vector<TImportHeading> heading;
        for (const char* field : fields) heading.emplace_back(field);
        return TImportHeading::NamedColumns(heading);
    };
    EXPECT_EQ(named({"Depth (TVD)", "Depth (MD)", "Inc", "Az"}), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(named({"Depth (TVD)", "Inc", "Az"}), (std::vector<int>{-1, 1, 2}));
}

// A units row's field reads as a heading's brackets do.
TEST(ImportHeading, AUnitWrittenAloneIsReadAsInBrackets)
{
    const std::pair<const char*, EUnit> cases[] = {
        {"(ft RKB)", EUnit::Feet}, {"{m}", EUnit::Metres},     {"\xB0", EUnit::Degrees},   {"RKB", EUnit::None},
        {"(True)", EUnit::None},   {"ft.", EUnit::Feet},       {"(0.1 ft)", EUnit::Other}, {"ft m", EUnit::Other},
        {"mtrs", EUnit::Metres},   {"(ft xyz)", EUnit::Other}, {"", EUnit::None},          {"(mts)", EUnit::Metres},
    };
    for (const auto& [text, unit] : cases) EXPECT_EQ(TImportHeading::UnitOf(text), unit) << text;
}

}  // namespace

namespace {

// A field's reading in one line: the column, the unit and its text, which
// depth, a dip with its sign, and the words in doubt with why.
std::string ReadingOf(const TImportHeading& heading)
{
    std::string text = std::array{"none", "depth", "inclination", "azimuth"}[static_cast<int>(heading.Column())];
    if (heading.Unit() != EUnit::None)
        text += std::string(" ") +
                std::array{"", "metres", "feet", "degrees", "other"}[static_cast<int>(heading.Unit())] + " \"" +
                heading.UnitText() + "\"";
    if (heading.Tvd()) text += " TVD";
    if (heading.Md()) text += " MD";
    if (heading.Plunge()) text += " plunge";
    else if (heading.Dip()) text += " dip";
    if (heading.DipSign() != TImportHeading::EDipSign::None)
        text += heading.DipSign() == TImportHeading::EDipSign::PositiveDown ? " +down" : " +up";
    for (const TImportHeading::TDoubt& doubt : heading.Doubts())
        text +=
            std::string(doubt.why == TImportHeading::EDoubt::Magnetic ? " magnetic? \""
                        : doubt.why == TImportHeading::EDoubt::Grid   ? " grid? \""
                                                                      : " ? \"") +
            doubt.word + "\"";
    return text;
}

// Every word of a heading has its place, or the reading says which has
// none: a unit behind a qualifier's bracket, the words after a unit (a
// kind of depth, a scale), a qualifier that makes the column another, a
// unit glued on, a kind of depth spelt out. Each rule with the near misses
// it must not read.
TEST(ImportHeading, EveryWordOfAHeadingIsPlacedOrSaidToBeInDoubt)
{
    const std::pair<const char*, const char*> cases[] = {
        // A unit in any bracket, whatever brackets come before it.
        {"Depth (RKB) [ft]", "depth feet \"ft\""},
        {"Depth {KB} [m]", "depth metres \"m\""},
        {"MD (RKB) (ft)", "depth feet \"ft\" MD"},
        {"Depth [DF] {m}", "depth metres \"m\""},
        {"Depth (GL) (MSL) [ft]", "depth feet \"ft\""},
        {"Hole Depth (RKB) [ft]", "none feet \"ft\""},
        {"Inc (True) [deg]", "inclination degrees \"deg\""},
        {"MD ft (RKB)", "depth feet \"ft\" MD"},
        {"Dip (+ down) (deg)", "none degrees \"deg\" dip +down"},
        // ... and its near misses: a second unit, a rate, a scale, a word
        // that is none, empty brackets, a unit no column is read in.
        {"Depth (ft) [m]", "depth other \"ft m\""},
        {"Depth (RKB) [ft/s]", "depth other \"ft/s\""},
        {"Depth (RKB) [ft m]", "depth other \"ft m\""},
        {"Depth (RKB) [0.1 ft]", "depth other \"0.1 ft\""},
        {"Depth (RKB) [x]", "depth other \"x\""},
        {"Depth (RKB) (Drillers)", "depth other \"Drillers\""},
        {"Depth (RKB) []", "depth other \"()\""},
        {"Depth (RKB) [km]", "depth other \"km\""},
        {"Depth (RKB) [deg]", "depth other \"deg\""},
        {"Inc (True) [m]", "inclination other \"m\""},
        {"MD ft (m)", "depth other \"ft m\" MD"},
        // The words after a unit: a kind of depth, a qualifier, the unit again.
        {"Depth (ft) TVD", "depth feet \"ft\" TVD"},
        {"Depth (m) MD", "depth metres \"m\" MD"},
        {"Depth (ft) RKB", "depth feet \"ft\""},
        {"Depth (ft) ft", "depth feet \"ft\""},
        {"Depth (ft) T.V.D.", "depth feet \"ft\" TVD"},
        {"Depth (RKB) TVD", "depth TVD"},
        // ... a scale or a word that is no unit's is none that can be read,
        // and without a unit it is in doubt.
        {"Depth (ft) x10", "depth other \"ft x10\""},
        {"Depth (ft) 10", "depth other \"ft 10\""},
        {"Depth (ft) *1000", "depth other \"ft *1000\""},
        {"Depth (ft) \u00D710", "depth other \"ft \u00D710\""},
        {"Depth (ft) 0.1", "depth other \"ft 0 1\""},
        {"Depth (ft) 1/10", "depth other \"ft 1 10\""},
        {"Depth (ft) foo", "depth other \"ft foo\""},
        {"Depth (ft) m", "depth other \"ft m\""},
        {"Depth (ft) TVDX", "depth other \"ft TVDX\""},
        {"Depth (ft) deg/100ft", "depth other \"ft deg 100ft\""},
        {"Depth (RKB) x10", "depth other \"x10\""},
        // ... so too a scale glued to the unit, whatever stands before it.
        {"Meas. Depth/100 metres", "none other \"100 metres\""},
        {"MEAS_DEPTH/100 feet", "none other \"100 feet\""},
        {"M.D. KB/100 Feet", "none other \"100 Feet\" MD"},
        {"MD ft*10", "depth other \"ft*10\" MD"},
        {"M.D._feet*10", "none other \"feet*10\" MD"},
        {"M.D. - km*10", "none other \"km*10\" MD"},
        {"Meas. Depth AH/feet*10", "none other \"feet*10\" MD"},
        {"Depth_m\u00D7100", "depth other \"m\u00D7100\""},
        {"Depth mtrsx10", "depth other \"mtrsx10\""},
        // ... and its near misses.
        {"Depth_ft*", "none ? \"ft*\""},
        {"DLS deg/100ft", "none"},
        {"Depth/ft", "depth feet \"ft\""},
        {"Depth box10", "none ? \"box10\""},
        {"Depth (RKB) foo", "depth ? \"foo\""},
        {"Azimuth (True) deg/100ft", "azimuth ? \"deg\" ? \"100ft\""},
        {"Inc (deg) x", "inclination other \"deg x\""},
        // A qualifier that makes the column the earth field's, or its
        // azimuths magnetic; a plunge, whose sign no file agrees on.
        {"Dip (mag)", "none magnetic? \"mag\""},
        {"Dip (Magnetic)", "none magnetic? \"Magnetic\""},
        {"Dip (deg) mag", "none degrees \"deg\" magnetic? \"mag\""},
        {"Dip deg mag", "none degrees \"deg\" magnetic? \"mag\""},
        {"Dip (+ down) (mag)", "none magnetic? \"mag\""},
        {"Plunge\u00B0", "none degrees \"\u00B0\" plunge"},
        {"PLUNGEDEG", "none degrees \"DEG\" plunge"},
        {"Plungedeg (+ down)", "none degrees \"deg\" plunge +down"},
        {"PLUNGEgon", "none other \"gon\" plunge"},
        {"Dipgon", "none other \"gon\" dip"},
        {"Incrad", "inclination other \"rad\""},
        {"AziGrad", "azimuth other \"Grad\""},
        {"Inc (mag)", "inclination magnetic? \"mag\""},
        {"Azimuth (Mag)", "azimuth magnetic? \"Mag\""},
        {"Azi (MN)", "azimuth magnetic? \"MN\""},
        {"Plunge", "none plunge"},
        {"Plunge (deg)", "none degrees \"deg\" plunge"},
        {"Plunge (+ down)", "none plunge +down"},
        {"Dip Plunge", "none plunge"},
        // ... and their near misses.
        {"Mag Dip", "none magnetic? \"Mag\""},
        {"Magnetic Plunge", "none"},
        {"Dip (Magnitude)", "none other \"Magnitude\" dip"},
        {"Dip (TN)", "none dip"},
        {"Azimuth (Grid)", "azimuth grid? \"Grid\""},
        {"Azi GN", "azimuth grid? \"GN\""},
        {"Azimuth Grid North", "azimuth grid? \"Grid\""},
        {"Azi TN", "azimuth"},
        {"Azi MN", "azimuth magnetic? \"MN\""},
        {"Azi (G.N.)", "azimuth grid? \"G.N.\""},
        {"Azi G.N.", "azimuth grid? \"G.N.\""},
        {"Azi (T.N.)", "azimuth"},
        {"Azi (M.N.) (deg)", "azimuth degrees \"deg\" magnetic? \"M.N.\""},
        {"Azi GN RKB", "none grid? \"GN\""},
        {"Azi RKB", "none"},
        {"Azi (G.N.X.)", "azimuth other \"G.N.X.\""},
        {"Azimuth degGN", "azimuth degrees \"degGN\" grid? \"degGN\""},
        {"Azimuth (Grid/True)", "azimuth other \"Grid/True\" grid? \"Grid\""},
        {"Azimuth (Grid) (Mag)", "azimuth magnetic? \"Mag\""},
        {"Grid Convergence", "none"},
        {"Azimuth (True North)", "azimuth"},
        {"Azimuth (magn)", "azimuth other \"magn\""},
        {"Plunger", "none"},
        {"Plungex", "none"},
        {"Plungedegs", "none degrees \"degs\" plunge"},
        {"Plunge\u00B0x", "none"},
        {"Incradius", "none ? \"radius\""},
        {"Plunge Azimuth", "none ? \"Azimuth\""},
        {"Offset Plunge", "none"},
        // A unit glued to a depth's name: one the depth cannot be read in
        // is refused, letters that are no unit are in doubt.
        {"DEPTHKM", "depth other \"KM\""},
        {"DEPTHFTUS", "depth other \"FTUS\""},
        {"DepthCM", "depth other \"CM\""},
        {"MDKM", "depth other \"KM\""},
        {"DEPTHXY", "none ? \"XY\""},
        {"Depthmax", "none ? \"max\""},
        // ... and its near misses.
        {"DEPTHS", "none ? \"S\""},
        {"Depthkmh", "none ? \"kmh\""},
        {"DEPTHFTUSX", "none ? \"FTUSX\""},
        {"DEPTH_KM", "depth other \"KM\""},
        {"Inckm", "none ? \"km\""},
        {"AzimuthFT", "none ? \"FT\""},
        {"Dipkm", "none ? \"km\""},
        {"Depth", "depth"},
        {"MDft", "none feet \"MDft\" MD"},
        {"Mudft", "none"},
        {"Mft", "none"},
        {"Footage", "none"},
        // Words after a column's name that are no qualifier, nor a unit.
        {"Depth furlongs", "none ? \"furlongs\""},
        {"Depth in furlongs", "none ? \"furlongs\""},
        {"Azimuth Correction", "none ? \"Correction\""},
        {"Dip +ve", "none ? \"+ve\""},
        {"Depth 10", "none ? \"10\""},
        {"Depth x10", "none other \"x10\""},
        {"Depth m/s", "none ? \"m\" ? \"s\""},
        {"Azimuth Mag (deg)", "azimuth degrees \"deg\" magnetic? \"Mag\""},
        {"Dip Magnetic", "none magnetic? \"Magnetic\""},
        {"ft", "none ? \"ft\""},
        {"Feet Depth", "none ? \"Feet\""},
        // ... and its near misses: qualifiers, kinds of depth, names of their own.
        {"MD RKB", "none MD"},
        {"Depth KB", "none"},
        {"DEPTH_MD", "none MD"},
        {"Depth TVD", "none TVD"},
        {"Measured Depth", "depth MD"},
        {"True Azimuth", "azimuth"},
        {"Hole Depth", "none"},
        {"Depth in", "none"},
        {"Dip Angle", "none dip"},
        {"Grid Azimuth", "none"},
        // A kind of depth or a datum spelt in brackets, an angle's unit
        // glued to its north.
        {"Depth (M.D.)", "depth MD"},
        {"Depth (T.V.D.)", "depth TVD"},
        {"Depth (M.D.) (ft)", "depth feet \"ft\" MD"},
        {"MD (ft BRT)", "depth feet \"ft\" MD"},
        {"MD (ft AH)", "depth feet \"ft\" MD"},
        {"Depth (ftAH)", "depth feet \"ftAH\" MD"},
        {"Azimuth (\u00B0TN)", "azimuth degrees \"\u00B0TN\""},
        {"Azi (degGN)", "azimuth degrees \"degGN\" grid? \"degGN\""},
        // ... and their near misses.
        {"Depth (M.D.X.)", "depth other \"M.D.X.\""},
        {"Depth (F.T.)", "depth other \"F.T.\""},
        {"Azimuth (\u00B0MN)", "azimuth other \"\u00B0MN\""},
        {"Azimuth (\u00B0TNX)", "azimuth other \"\u00B0TNX\""},
        {"MD (ft BRTX)", "depth other \"ft BRTX\" MD"},
        {"MD (ft AHA)", "depth other \"ft AHA\" MD"},
        {"Azimuth (\u00B0 TN)", "azimuth degrees \"\u00B0\""},
        {"Depth (BRT)", "depth"},
        {"Depth (ft) BRT", "depth feet \"ft\""},
        {"Depth (TN)", "depth"},
        // US survey feet are no feet: refused rather than read 2 parts in a million short.
        {"MD (US ft)", "depth other \"US ft\" MD"},
        {"MD usft", "depth other \"usft\" MD"},
        {"MD_ftUS", "depth other \"ftUS\" MD"},
        {"Depth (sft)", "depth other \"sft\""},
        {"DEPTHUSFT", "depth other \"USFT\""},
        {"MD (ft US)", "depth other \"ft US\" MD"},
        // ... also with "US" a word of its own before the feet, whatever sets it off.
        {"MD US ft", "depth other \"US ft\" MD"},
        {"Meas. Depth_US ft", "none other \"US ft\""},
        {"M.D./US ft", "none other \"US ft\" MD"},
        {"Prof. Medida_US ft AH", "none other \"US ft\" MD"},
        {"Hole Depth.US ft", "none other \"US ft\""},
        {"Profundidad KB - US ft", "none other \"US ft\""},
        {"M.D. BRT: 0.1 US ft", "none other \"0.1 US ft\" MD"},
        {"Depth US survey feet", "depth other \"US survey feet\""},
        {"Depth, survey ft", "depth other \"survey ft\""},
        {"Depth (RKB) US ft", "depth other \"ft US\""},
        // ... and their near misses, still feet.
        {"MD (ft)", "depth feet \"ft\" MD"},
        {"DEPTHFT", "depth feet \"FT\""},
        {"MD (ftKB)", "depth feet \"ftKB\" MD"},
        {"Depth (feet)", "depth feet \"feet\""},
        {"DEPT.F", "depth feet \"F\""},
        {"MD ft RKB", "depth feet \"ft\" MD"},
        {"Survey Depth (ft)", "none feet \"ft\""},
        {"US Depth ft", "none feet \"ft\""},
        {"Depth ft US", "depth other \"ft US\""},
        // The hole's angle is its inclination, whatever else is near it.
        {"Hole Angle", "inclination"},
        {"HOLE ANGLE (deg)", "inclination degrees \"deg\""},
        {"Hole-Angle", "inclination"},
        // ... and its near misses.
        {"Hole Angle (mag)", "inclination magnetic? \"mag\""},
        {"Hole Angle (ft)", "inclination other \"ft\""},
        {"Hole Angle x10", "none other \"x10\""},
        {"Hole Angles", "none"},
        {"Tool Angle", "none"},
        {"Angle", "none"},
        {"Hole", "none"},
        {"Hole Azimuth", "none"},
        {"Hole Angle Correction", "none ? \"Correction\""},
        {"Toolface Angle", "none"},
    };
    for (const auto& [field, reading] : cases) EXPECT_EQ(ReadingOf(TImportHeading(field)), reading) << field;
}

// The stations hold azimuths from true north: of two azimuth columns the
// one its heading says is true, or says no north, is read, wherever it stands.
TEST(ImportHeading, OfTwoAzimuthColumnsTheOneFromTrueNorthIsNamedAndTheOtherIsItsRival)
{
    using ENorth = TImportHeading::ENorth;
    const std::pair<const char*, ENorth> norths[] = {
        {"Azimuth (True)", ENorth::True},
        {"True Azimuth", ENorth::True},
        {"Azi (TN)", ENorth::True},
        {"Azimuth \u00B0TN", ENorth::True},
        {"Azimuth (Grid)", ENorth::Grid},
        {"Azi GN", ENorth::Grid},
        {"Azi (G.N.)", ENorth::Grid},
        {"Azimut (grid)", ENorth::Grid},
        {"Azimuth degGN", ENorth::Grid},
        {"Azimuth (Mag)", ENorth::Magnetic},
        {"Azimuth", ENorth::None},
        {"AZI (deg)", ENorth::None},
        {"Azimuth (Grid/True)", ENorth::Mixed},
        // Only an azimuth's heading says a north.
        {"Inc (True)", ENorth::None},
        {"Grid Convergence", ENorth::None},
    };
    for (const auto& [field, north] : norths) EXPECT_EQ(TImportHeading(field).North(), north) << field;
    const auto heading = [](std::initializer_list<const char*> fields) {
        return std::vector<TImportHeading>(fields.begin(), fields.end());
    };
    const std::pair<std::vector<TImportHeading>, std::vector<int>> cases[] = {
        {heading({"MD (m)", "Inc", "Azimuth (Grid)", "Azimuth (True)"}), {0, 1, 3}},
        {heading({"MD (m)", "Inc", "Azimut (grid)", "Azimut"}), {0, 1, 3}},
        {heading({"MD", "Inc", "Azimuth (Mag)", "Azi (GN)", "Azimuth"}), {0, 1, 4}},
        {heading({"MD", "Inc", "Azimuth (True)", "Azimuth (Grid)"}), {0, 1, 2}},
        // ... headed without brackets too.
        {heading({"MD", "Inc", "Azi GN", "Azi TN"}), {0, 1, 3}},
        {heading({"MD", "Inc", "Azi MN", "Azi"}), {0, 1, 3}},
        // Two of one north, or none from true north: the first.
        {heading({"MD", "Inc", "Azimuth", "Azimuth (True)"}), {0, 1, 2}},
        {heading({"MD", "Inc", "Azimuth (Grid)", "Azimuth (Mag)"}), {0, 1, 2}},
    };
    for (const auto& [read, named] : cases) {
        EXPECT_EQ(TImportHeading::NamedColumns(read), named) << read[2].Field();
        std::vector<int> others;
        for (int column = 2; column < static_cast<int>(read.size()); ++column)
            if (column != named[2]) others.push_back(column);
        EXPECT_EQ(TImportHeading::Rivals(read, 2, named[2]), others) << read[2].Field();
    }
    // A vertical depth beside the measured one, and a magnetic dip beside the inclination, are no rivals.
    const std::vector<TImportHeading> other = heading({"MD", "TVD", "Inc (mag)", "Inc", "Azi"});
    EXPECT_EQ(TImportHeading::Rivals(other, 0, 0), std::vector<int>{});
    EXPECT_EQ(TImportHeading::Rivals(other, 1, 3), std::vector<int>{});
    EXPECT_EQ(TImportHeading::Rivals(heading({"MD (m)", "MD (ft)", "Inc", "Azi"}), 0, 0), std::vector<int>{1});
}

}  // namespace
