/*
 * Checks how display settings turn a station into plotted axis values and symbol rotations. One
 * shared station supplies the position, depth and angles, and each test asks a settings object for
 * values by view and axis code. Lengths start in metres and are converted last, so the metric and
 * imperial answers differ only by a factor. Angles are radians and don't depend on the unit
 * choice.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "core/Settings/DisplaySettings.h"
#include "core/Stations/StationPosition.h"
#include "tests/support/TestAngles.h"

namespace {

constexpr double kFeet = 3.2808398950132;
using D = TDisplaySettings;

// North 30, east 40 (closure 50 m at atan2(40, 30)), TVD 100, measured 120 m,
// vertical-section plane due east.
TStationPosition Station()
{
    TStationPosition s;
    s.SetPosition(30, 40, 100, 0, Pi / 2);
    s.SetDepth(120);
    s.SetAngles(0.5, 0, 1.0, 0);
    return s;
}

}  // namespace

TEST(DisplayPlot, AxisValuesFollowTheSignRulesAndUnits)
{
    const TStationPosition s = Station();
    // The section plane points east, so the 40 m east lies along it and the 30 m north falls to
    // its left, which counts as negative.
    ASSERT_NEAR(s.GetVerticalSection(), 40, 1e-9);
    ASSERT_NEAR(s.GetLeftRight(), -30, 1e-9);
    D metric;
    D imperial;
    imperial.SetMetric(false);
    // The view decides the sign as well as the axis: TVD 100 is positive against vertical section
    // but negative against left/right. Codes 64 and 3 match no axis and give 0.
    struct Case {
        int view, axis;
        double metres;
    } const cases[] = {
        {D::ViewTvdVs, D::AxisTVD, 100},  {D::ViewTvdLr, D::AxisTVD, -100}, {D::ViewTopDown, D::AxisNS, -30},
        {D::ViewTopDown, D::AxisEW, 40},  {D::ViewTvdVs, D::AxisVS, 40},    {D::ViewMdLr, D::AxisLR, -30},
        {D::ViewMdLr, D::AxisMD, -120},   {D::ViewTopDown, 64, 0},           {D::ViewTopDown, 3, 0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(metric.AxisValue(c.view, c.axis, s), c.metres, 1e-9) << c.view << "/" << c.axis;
        EXPECT_NEAR(imperial.AxisValue(c.view, c.axis, s), c.metres * kFeet, 1e-9) << c.view << "/" << c.axis;
    }
}

TEST(DisplayPlot, AnUnsetMeasuredDepthPlotsAtZero)
{
    TStationPosition s;
    ASSERT_FALSE(s.IsDepthSet());
    D imperial;
    imperial.SetMetric(false);
    EXPECT_EQ(imperial.AxisValue(D::ViewMdLr, D::AxisMD, s), 0.0);
}

TEST(DisplayPlot, ViewAnglesOfEachView)
{
    const TStationPosition s = Station();
    D d;
    EXPECT_NEAR(d.ViewAngle(D::ViewTvdVs, s), Pi / 2 - 0.5, 1e-12);
    // Both left/right views turn by the closure direction less half a turn: 0.9273 - 3.1416 =
    // -2.2143.
    EXPECT_NEAR(d.ViewAngle(D::ViewTvdLr, s), std::atan2(40, 30) - Pi, 1e-12);
    EXPECT_NEAR(d.ViewAngle(D::ViewMdLr, s), std::atan2(40, 30) - Pi, 1e-12);
    EXPECT_NEAR(d.ViewAngle(D::ViewTopDown, s), 1.0 - Pi / 2, 1e-12);
}

TEST(DisplayPlot, ManualAnglesWinWhenSet)
{
    TStationPosition s = Station();
    s.SetManualInclination(0.25);
    s.SetManualAzimuth(2.0);
    D d;
    EXPECT_NEAR(d.ViewAngle(D::ViewTvdVs, s), Pi / 2 - 0.25, 1e-12);
    EXPECT_NEAR(d.ViewAngle(D::ViewTopDown, s), 2.0 - Pi / 2, 1e-12);
}

TEST(DisplayPlot, ViewAnglePairGivesBothStations)
{
    const TStationPosition a = Station();
    TStationPosition b = Station();
    b.SetAngles(1.2, 0, 3.0, 0);
    D d;
    double angleA = 0, angleB = 0;
    EXPECT_TRUE(d.ViewAnglePair(D::ViewTvdVs, a, b, angleA, angleB));
    EXPECT_NEAR(angleA, Pi / 2 - 0.5, 1e-12);
    EXPECT_NEAR(angleB, Pi / 2 - 1.2, 1e-12);
}
