// The heading fields of survey listings: which column each names and in
// which unit, as this program and others write them.
#include <gtest/gtest.h>

#include "core/SurveyLogs/ImportHeading.h"

namespace {

using EColumn = TImportHeading::EColumn;
using EUnit = TImportHeading::EUnit;

TEST(ImportHeading, NamesTheColumnsSurveysAreWrittenWith)
{
    struct TCase {
        const char* field;
        EColumn column;
        EUnit unit;
        const char* unitText;
    };
    const TCase cases[] = {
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
        {"MD(usft)", EColumn::Depth, EUnit::Feet, "usft"},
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
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.field);
        const TImportHeading heading(c.field);
        EXPECT_EQ(heading.Column(), c.column);
        EXPECT_EQ(heading.Unit(), c.unit);
        EXPECT_EQ(heading.UnitText(), c.unitText);
        EXPECT_EQ(heading.Field(), c.field);
    }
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
}

}  // namespace
