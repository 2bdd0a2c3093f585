/*
 * Checks the report header names and their order, the placing of their edit fields on a panel, and
 * the texts built from filled-in fields and column lists. The tests are independent of one another
 * and compare plain return values, so they need no settings or files.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/Reports/ReportHeaders.h"

TEST(ReportHeaders, TheTwentyTwoNamesStandInCaseInsensitiveOrder)
{
    // Ignoring case puts "Rig Name" before "RKB", as i comes before k; a plain byte comparison
    // would turn them round.
    const std::vector<std::string> expected = {
        "Company",         "Country",          "Curve Name",      "Date",         "Declination",
        "Elevation",       "G. L. or M. S. L.", "Grid",           "Instrument Number", "Job Number",
        "Lease/Well",      "Location",         "North Reference", "Rig Name",     "RKB",
        "RKB/ML",          "RKB/WL",           "State/County",    "Survey Engineer", "Survey Type",
        "Total Correction", "Vertical Section Plane"};
    EXPECT_EQ(HeaderNames(), expected);

    // Sorting a shuffled copy by the list's order gives the list again.
    std::vector<std::string> shuffled(expected.rbegin(), expected.rend());
    std::rotate(shuffled.begin(), shuffled.begin() + 7, shuffled.end());
    std::sort(shuffled.begin(), shuffled.end(), HeaderNameLess);
    EXPECT_EQ(shuffled, expected);

    struct Case {
        const char *a, *b;
        bool less;
    };
    // "Job" precedes "job" because J has the smaller byte value. Equal names must give false, or
    // std::sort would have no valid order to work with.
    const Case cases[] = {
        {"Rig Name", "RKB", true},      {"RKB", "Rig Name", false}, {"RKB", "RKB/ML", true},
        {"date", "Declination", true},  {"Grid", "G. L. or M. S. L.", false},
        {"Job", "job", true},           {"job", "Job", false},  // same letters: the bytes decide
        {"Same", "Same", false},
    };
    for (const Case& c : cases) EXPECT_EQ(HeaderNameLess(c.a, c.b), c.less) << c.a << " < " << c.b;
}

TEST(ReportHeaders, EditsGoTwoToARow)
{
    struct Case {
        std::vector<std::string> names;
        int panelWidth;
        std::vector<THeaderEditPlace> edits;
        int height;
    };
    // The second column starts at half the panel width in whole pixels, 401 / 2 = 200. Rows are 40
    // apart, and the height is 26 plus 40 for each row begun, so three names need 26 + 80 = 106.
    const Case cases[] = {
        {{}, 401, {}, 26},
        {{"Company"}, 401, {{"Company", 10, 23}}, 66},
        {{"Company", "Rig Name", "Date"},
         401,
         {{"Company", 10, 23}, {"Rig Name", 200, 23}, {"Date", 10, 63}},
         106},
        {{"A", "B", "C", "D"}, 330, {{"A", 10, 23}, {"B", 165, 23}, {"C", 10, 63}, {"D", 165, 63}}, 106},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names.size());
        const THeaderEditLayout layout = BuildHeaderEdits(c.names, c.panelWidth);
        // The loop indexes both lists, so a differing size must end the test first.
        ASSERT_EQ(layout.edits.size(), c.edits.size());
        for (std::size_t i = 0; i < c.edits.size(); ++i) {
            EXPECT_EQ(layout.edits[i].name, c.edits[i].name);
            EXPECT_EQ(layout.edits[i].left, c.edits[i].left) << i;
            EXPECT_EQ(layout.edits[i].top, c.edits[i].top) << i;
        }
        EXPECT_EQ(layout.panelHeight, c.height);
    }
}

TEST(ReportHeaders, FieldTextsAndListItems)
{
    // A field with an empty value still gets its line. With true the value moves to an indented
    // line of its own after a bare LF, while the field still ends in CR LF.
    const THeaderFields panel = {{"Company", "ACME"}, {"Rig Name", ""}};
    EXPECT_EQ(HeaderFieldsText(panel, false), "Company: ACME\r\nRig Name: \r\n");
    EXPECT_EQ(HeaderFieldsText(panel, true), "Company:\n  ACME\r\nRig Name:\n  \r\n");
    EXPECT_EQ(HeaderFieldsText({}, true), "");
    EXPECT_EQ(JoinListItems({"Measured Depth", "Inclin"}), "|| Measured Depth || Inclin || ");
    // The opening bars are written even when no item follows.
    EXPECT_EQ(JoinListItems({}), "|| ");
}
