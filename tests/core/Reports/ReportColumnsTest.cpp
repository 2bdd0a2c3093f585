/*
 * Checks the report columns from the list of titles down to the text of a single cell. The first
 * two tests cover the title lists of the two modes and how a stored selection is split into
 * displayed and available columns. The other two build a station with known values, put options
 * into a TSettingsManager and compare what ColumnValueText returns. Those texts depend on the
 * station and the settings together, so a test sets both before it asks for a cell.
 */
#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

#include "core/Reports/ReportColumns.h"
#include "core/Settings/DisplaySettingsEx.h"
#include "core/Settings/OffsetSettings.h"
#include "core/Settings/SettingsManager.h"
#include "core/Settings/SurveySettings.h"
#include "core/Settings/TestingSettings.h"
#include "core/Stations/SurveyLogStation.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestAngles.h"

namespace {

using TTitles = std::vector<std::string>;


// Holds the other arguments of Set constant, so that a test names just the value it depends on.
void SetExpectedGt(TTestingSettings& testing, const std::string& gt)
{
    testing.Set(false, false, false, false, false, false, false, false, false, false, "999", false, "3", true, gt);
}

}  // namespace

TEST(ReportColumns, TheTwoModesListTheirTitlesInReportOrder)
{
    // The leftover entry shows that the function replaces the list instead of appending to it. The
    // second call gets the same proof from the survey titles still in the list.
    TTitles list{"left over"};
    SurveyColumnTitles(list);
    EXPECT_EQ(list, (TTitles{"Measured Depth", "Inclin", "Azimuth", "True Vertical Depth", "N[+]/S[-]", "E[+]/W[-]",
                             "Closure Distance", "Closure Direction", "Dogleg Severity", "Vertical Section",
                             "R[+]/L[-]", "Gyro TF", "Grav TF", "Course Length", "Comment"}));
    QualityControlColumnTitles(list);
    EXPECT_EQ(list, (TTitles{"Measured Depth", "Gx", "Gy", "Gz", "Wx", "Wy", "Wz", "Gt", "HER", "Delta Gt",
                             "Delta HER", "Inclin", "Azimuth"}));
}

TEST(ReportColumns, FillColumnListsSplitsAStoredSetUp)
{
    struct Case {
        const char* name;
        bool dataMode;
        TTitles stored;
        TTitles displayed;
        TTitles available;
    };
    // With dataMode true the survey titles apply, otherwise the quality control ones. Displayed
    // titles follow the stored order, while the available ones are the rest of the mode's titles
    // in report order. In the second case 3 of the 13 titles are displayed, which leaves 10. Gx in
    // the first case is dropped because it belongs to the other mode.
    const Case cases[] = {
        {"unknown title dropped", true, {"Measured Depth", "Comment", "Gx"}, {"Measured Depth", "Comment"},
         {"Inclin", "Azimuth", "True Vertical Depth", "N[+]/S[-]", "E[+]/W[-]", "Closure Distance",
          "Closure Direction", "Dogleg Severity", "Vertical Section", "R[+]/L[-]", "Gyro TF", "Grav TF",
          "Course Length"}},
        {"repeated title taken once, stored order kept", false, {"Azimuth", "Gt", "Azimuth", "Measured Depth"},
         {"Azimuth", "Gt", "Measured Depth"},
         {"Gx", "Gy", "Gz", "Wx", "Wy", "Wz", "HER", "Delta Gt", "Delta HER", "Inclin"}},
        {"the second name of Inclin is no column, titles match exactly", true, {"Inclination", "comment"}, {},
         {"Measured Depth", "Inclin", "Azimuth", "True Vertical Depth", "N[+]/S[-]", "E[+]/W[-]",
          "Closure Distance", "Closure Direction", "Dogleg Severity", "Vertical Section", "R[+]/L[-]", "Gyro TF",
          "Grav TF", "Course Length", "Comment"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both lists start filled, so a result that was only appended to would fail.
        TTitles displayed{"stale"}, available{"stale"};
        FillColumnLists(c.dataMode, c.stored, displayed, available);
        EXPECT_EQ(displayed, c.displayed);
        EXPECT_EQ(available, c.available);
    }
}

// Inclination 30 deg with an offset of 2, azimuth 100 with an offset of 1.5,
// gyro tool face 40 and gravity tool face 70 with an offset of 10 or none,
// depth 100 ft.
TEST(ReportColumns, AnglesAndDepthFollowTheProcessingChoicesUnitsAndConvention)
{
    // Declared before the settings that use its path, so it is destroyed after them.
    TTempDir dir;
    TSettingsManager settings(dir.Path().string());
    TDisplaySettingsEx& display = settings.GetDisplaySettings();
    TOffsetSettings& offsets = settings.GetOffsetSettings();

    struct TConvention {
        bool oilGas, positiveDown;
        const char *plain, *corrected;  // Inclin texts
    };
    // The station's 30 deg becomes 32 with the offset. Dip is that angle less 90, giving -60 and
    // -58; positive down turns the sign, giving 60 and 58.
    const TConvention conventions[] = {
        {true, false, "30.00", "32.00"},    // 0 = vertical
        {false, false, "-60.00", "-58.00"},  // dip
        {false, true, "60.00", "58.00"},     // dip, positive down
    };
    for (const bool gridAzimuth : {false, true}) {
        for (const bool offsetInclination : {false, true}) {
            for (const bool toolFaceOffset : {false, true}) {
                for (const bool metric : {true, false}) {
                    for (const TConvention& convention : conventions) {
                        SCOPED_TRACE(testing::Message() << "grid " << gridAzimuth << " offset inclination "
                                                        << offsetInclination << " tool-face offset " << toolFaceOffset
                                                        << " metric " << metric << " convention " << convention.plain);
                        // One settings object serves all 48 combinations, so the options are set
                        // anew in every pass and nothing carries over from the one before.
                        display.SetDisplayOptions(2, convention.oilGas, convention.positiveDown, metric);
                        offsets.SetUseGridAzimuth(gridAzimuth);
                        offsets.SetUseOffsetInclination(offsetInclination);
                        TSurveyLogStation station(30.48, 30 * Deg, 100 * Deg);
                        station.SetGyroToolFace(40 * Deg);
                        station.SetGravityToolFace(70 * Deg);
                        // The inclination and azimuth offsets are on the station in every pass,
                        // and the two settings above decide whether they count. The tool-face
                        // offset has no such switch here: it is turned off by being 0.
                        station.SetOffsets(2 * Deg, 1.5 * Deg, toolFaceOffset ? 10 * Deg : 0);

                        const auto text = [&](const char* title, bool withUnit = false) {
                            return ColumnValueText(title, metric, withUnit, station, settings);
                        };
                        // Signs differ between the offsets: the azimuth's is subtracted (100 - 1.5
                        // = 98.5), as is the tool faces' (40 - 10 = 30), while the inclination's
                        // is added.
                        EXPECT_EQ(text("Azimuth"), gridAzimuth ? "98.50" : "100.00");
                        const std::string inclination = offsetInclination ? convention.corrected : convention.plain;
                        EXPECT_EQ(text("Inclin"), inclination);
                        // ColumnValueText takes this second name, although FillColumnLists drops
                        // it from a stored list.
                        EXPECT_EQ(text("Inclination"), inclination);
                        EXPECT_EQ(text("Gyro TF"), toolFaceOffset ? "30.00" : "40.00");
                        EXPECT_EQ(text("Grav TF"), toolFaceOffset ? "60.00" : "70.00");
                        EXPECT_EQ(text("Measured Depth"), metric ? "30.48" : "100.00");
                        EXPECT_EQ(text("Measured Depth", true), metric ? "30.48 m" : "100.00 ft");
                    }
                }
            }
        }
    }
}

TEST(ReportColumns, PositionQualityControlAndOtherCells)
{
    TTempDir dir;
    TSettingsManager settings(dir.Path().string());
    // The latitude feeds the Delta HER cell below, so the test stops here if the text is refused.
    ASSERT_TRUE(settings.GetSurveySettings().SetLatitudeText("60"));
    // Delta Gt is the expected value less the measured one: 1.002 - 1.000 = 0.0020.
    SetExpectedGt(settings.GetTestingSettings(), "1.002");

    // 30 m north, 40 m east, 120 m down: closure 50 m towards 53.13 deg; with
    // the plane due north the vertical section is 30 m and the well 40 m right.
    TSurveyLogStation station(30.48, 10 * Deg, 50 * Deg);
    station.SetPosition(30, 40, 120, 0.05, 0);
    station.SetCourseLength(30.48);
    // The two blanks in a row must reach the cell unchanged.
    station.SetComment("kick off  point");
    // The vector's length is sqrt(0.36 + 0.64) = 1, the Gt cell.
    station.SetAccel({0.6, 0, 0.8});
    // The length is sqrt(144 + 81) = 15 deg/h, the HER cell.
    station.SetGyro({12 * DegPerHour, 0, 9 * DegPerHour});

    struct Case {
        const char* title;
        bool metric, withUnit;
        const char* text;
    };
    // Lengths are stored in metres and divided by 0.3048 for feet: 120 m gives 393.70 ft and the
    // 50 m closure 164.04. Closure Direction gets no unit even when one is asked for. The last
    // three titles match no column, "inclin" because of its case, and give N/A rather than an
    // error.
    const Case cases[] = {
        {"True Vertical Depth", true, false, "120.00"},
        {"True Vertical Depth", false, true, "393.70 ft"},
        {"N[+]/S[-]", false, false, "98.43"},
        {"E[+]/W[-]", true, true, "40.00 m"},
        {"Closure Distance", false, false, "164.04"},
        {"Closure Direction", false, true, "53.13"},
        {"Vertical Section", true, false, "30.00"},
        {"R[+]/L[-]", false, false, "131.23"},
        // 0.05 rad per 30 m is 2.86479 deg per 30 m, 2.91063 per 100 ft.
        {"Dogleg Severity", true, true, "2.86/30 m"},
        {"Dogleg Severity", false, false, "2.91"},
        {"Course Length", false, true, "100.00 ft"},
        {"Comment", true, true, "kick off  point"},
        {"Gx", true, false, "0.6000"},
        {"Gy", true, false, "0.0000"},
        {"Gz", true, false, "0.8000"},
        {"Wx", true, false, "12.0000"},
        {"Wy", true, false, "0.0000"},
        {"Wz", true, false, "9.0000"},
        {"Gt", true, false, "1.0000"},
        {"HER", true, false, "15.0000"},
        {"Delta Gt", true, false, "0.0020"},
        // cos 60 deg x 15.0410672 deg/h - 15 deg/h.
        {"Delta HER", true, false, "-7.4795"},
        {"Depth", true, false, "N/A"},
        {"inclin", true, false, "N/A"},
        {"", true, false, "N/A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(ColumnValueText(c.title, c.metric, c.withUnit, station, settings), c.text);
    }
    // The display precision counts for the survey values, not for the sensors.
    settings.GetDisplaySettings().SetPrecision(0);
    // The precision changes only after the loop, since the table expects two decimals for the
    // survey values.
    EXPECT_EQ(ColumnValueText("True Vertical Depth", true, false, station, settings), "120");
    EXPECT_EQ(ColumnValueText("Gt", true, false, station, settings), "1.0000");
}
