/*
 * Checks how a station's position is derived from the previous station's position and the angles
 * at both, by four survey calculation methods, and how closure and vertical section follow from
 * north and east. The methods share one signature, the direction of the section plane and the
 * previous station, so several tests run them through a member pointer. Depth and angles have to
 * be set on both stations before a method is called. The remaining tests cover JSON, texts and
 * copying.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/Stations/StationPosition.h"
#include "core/common/Convert.h"
#include "platform/Regional.h"
#include "tests/support/TestAngles.h"

namespace {
}  // namespace

TEST(StationPosition, ClosureAndVerticalSectionFromCoordinates)
{
    struct Case {
        double n, e, plane;
        double direction, distance, section, leftRight;
    };
    // Section and left/right are the closure distance times the cosine and sine of closure
    // direction minus plane. For (3, 4) with the plane along the closure that gives 5 and 0. A
    // north at or very near zero is replaced by 0.00001 in these results, so at the origin the
    // direction is a plain 0.
    const Case cases[] = {
        // On the axis: just north of the origin.
        {0, 0, 0.3, 0, 0.00001, 0.00001 * std::cos(0.3), -0.00001 * std::sin(0.3)},
        // A tiny negative north counts as +0.00001: direction 0, not pi.
        {-0.000001, 0, 0, 0, 0.00001, 0.00001, 0},
        {0, 10, 0, std::atan2(10, 0.00001), std::hypot(10, 0.00001), 0.00001, 10},
        {-3, -4, 0, std::atan2(-4, -3) + TwoPi, 5, -3, -4},
        {3, 4, std::atan2(4, 3), std::atan2(4, 3), 5, 5, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << "," << c.e << " plane " << c.plane);
        TStationPosition p;
        // The arguments are north, east, true vertical depth, dog leg and the direction of the
        // section plane.
        p.SetPosition(c.n, c.e, 7, 0.01, c.plane);
        EXPECT_DOUBLE_EQ(p.GetNorthSouth(), c.n);  // the stored value stays as given
        EXPECT_DOUBLE_EQ(p.GetTrueVerticalDepth(), 7);
        EXPECT_DOUBLE_EQ(p.GetDogLeg(), 0.01);
        EXPECT_NEAR(p.GetClosureDirection(), c.direction, 1e-12);
        EXPECT_NEAR(p.GetClosureDistance(), c.distance, 1e-12);
        EXPECT_NEAR(p.GetVerticalSection(), c.section, 1e-9);
        EXPECT_NEAR(p.GetLeftRight(), c.leftRight, 1e-9);
    }
}

TEST(StationPosition, WorkedExampleBuildingThreeDegreesOverThirtyMetres)
{
    qvp::TDecimalSeparatorOverride dot('.');
    TStationPosition first, second;
    first.SetDepth(0);
    first.SetInclination(0);
    second.SetDepth(30);
    second.SetInclination(3 * Deg);
    second.SetAzimuth(0);
    // The dog leg is 3 degrees, 0.0523599 rad. North is 15 * sin(3°) times the ratio factor 2 /
    // dog leg * tan(dog leg / 2), about 1.000228, which gives 0.785219.
    ASSERT_TRUE(second.CalcMinimumCurvature(0, first));
    EXPECT_EQ(qvp::FormatFixed(second.GetNorthSouth(), 6), "0.785219");
    EXPECT_EQ(second.GetEastWest(), 0.0);
    EXPECT_EQ(qvp::FormatFixed(second.GetTrueVerticalDepth(), 6), "29.986294");
    EXPECT_EQ(qvp::FormatFixed(second.GetDogLeg(), 7), "0.0523599");
    EXPECT_EQ(second.GetDogLegText(5, true, true), "3.00000/30 m");
    EXPECT_EQ(second.GetDogLegText(5, true, false), "3.00000");
    // The rate is scaled to 100 ft, which is 30.48 m: 3 * 30.48 / 30 = 3.048.
    EXPECT_EQ(second.GetDogLegText(5, false, true), "3.04800/100 ft");
}

TEST(StationPosition, EveryMethodKeepsThePreviousPointForAZeroCourse)
{
    using Step = bool (TStationPosition::*)(double, const TStationPosition&);
    const Step steps[] = {&TStationPosition::CalcMinimumCurvature, &TStationPosition::CalcRadiusOfCurvature,
                          &TStationPosition::CalcBalancedTangential, &TStationPosition::CalcAverageAngle};
    for (Step step : steps) {
        TStationPosition previous, p;
        previous.SetDepth(100);
        previous.SetAngles(0.2, 0, 0.4, 0);
        previous.SetPosition(1, 2, 3, 0, 0);
        p.SetDepth(100);
        p.SetAngles(0.5, 0, 1.4, 0);
        // Both stations are at depth 100, so the course is zero and the position is copied
        // although the angles differ. The dog leg becomes the fixed small value 0.0001, not the
        // angle between the two directions.
        ASSERT_TRUE((p.*step)(0, previous));
        EXPECT_DOUBLE_EQ(p.GetNorthSouth(), 1);
        EXPECT_DOUBLE_EQ(p.GetEastWest(), 2);
        EXPECT_DOUBLE_EQ(p.GetTrueVerticalDepth(), 3);
        EXPECT_DOUBLE_EQ(p.GetDogLeg(), 0.0001);
    }
}

TEST(StationPosition, SameAnglesGiveAStraightLineUnderMinimumCurvature)
{
    TStationPosition previous, p;
    previous.SetDepth(50);
    previous.SetAngles(0.6, 0, 2.0, 0);
    p.SetDepth(150);
    p.SetAngles(0.60005, 0, 2.00005, 0);  // within 0.0001: balanced tangential
    p.CalcMinimumCurvature(0, previous);
    // Recalculating a copy with the other method must give the same position, which shows that
    // minimum curvature took that path for nearly equal angles.
    TStationPosition bt(p);
    bt.CalcBalancedTangential(0, previous);
    EXPECT_DOUBLE_EQ(p.GetNorthSouth(), bt.GetNorthSouth());
    EXPECT_DOUBLE_EQ(p.GetEastWest(), bt.GetEastWest());
    EXPECT_DOUBLE_EQ(p.GetTrueVerticalDepth(), bt.GetTrueVerticalDepth());
    // Half-way angles, 0.600025 and 2.000025, over the 100 m course.
    EXPECT_NEAR(p.GetNorthSouth(), 100 * std::sin(0.600025) * std::cos(2.000025), 1e-6);
}

TEST(StationPosition, ParallelStationsGiveAFiniteDogLeg)
{
    // A manual inclination read from a file is kept unwrapped: -a at the
    // opposite azimuth is the same direction as a, and the dog-leg cosine
    // rounds to just above 1 for these values.
    const double i1 = 1.3505538772473724, a1 = 1.383036494644913, a2 = 4.524629148234706;
    const double cosine = std::cos(-i1 - i1) - std::sin(i1) * std::sin(-i1) * (1 - std::cos(a2 - a1));
    // If rounding did not push the cosine above 1 here, the test would prove nothing, so it stops.
    // An arc cosine of such a value is NaN, which would spread into the coordinates.
    ASSERT_GT(cosine, 1.0) << "the rounding case this test relies on";
    TStationPosition previous;
    previous.SetDepth(10);
    previous.SetAngles(i1, 0, a1, 0);
    // Read from JSON because SetManualInclination would wrap the negative angle to pi - 1.35 and
    // the case would be lost.
    TStationPosition p(TJson::parse(R"({"Depth":"20","Azimuth":"4.524629148234706",)"
                                    R"("Inc Manual":"-1.3505538772473724"})"),
                       2, 20000u);
    using Step = bool (TStationPosition::*)(double, const TStationPosition&);
    for (Step step : {&TStationPosition::CalcMinimumCurvature, &TStationPosition::CalcRadiusOfCurvature,
                      &TStationPosition::CalcBalancedTangential, &TStationPosition::CalcAverageAngle}) {
        (p.*step)(0, previous);
        EXPECT_LT(p.GetDogLeg(), 1e-9);  // minimum curvature stores its smallest angle, 1e-10 rad
        EXPECT_TRUE(std::isfinite(p.GetNorthSouth()));
        EXPECT_TRUE(std::isfinite(p.GetTrueVerticalDepth()));
    }
}

TEST(StationPosition, PreviousStationWithoutDepthCountsAsDepthZero)
{
    // The previous depth holds the "not set" marker. Were it used as a number, the course would
    // run from 3535.5353 to 40; taken as 0, it is 40 m straight down.
    TStationPosition previous, p;  // default depth: not set
    p.SetDepth(40);
    p.CalcBalancedTangential(0, previous);
    EXPECT_DOUBLE_EQ(p.GetTrueVerticalDepth(), 40);
}

TEST(StationPosition, SurveyAnglesAreCorrectedOnlyWhenTheOffsetCounts)
{
    TStationPosition p;
    p.SetAngles(0.5, 0, 1.0, 0);
    // 0.000009 is below the limit at which an offset counts, so the survey angles stay exactly the
    // stored ones.
    p.SetOffsets(0.000009, 0.000009, 0);
    EXPECT_DOUBLE_EQ(p.GetSurveyAzimuth(), 1.0);
    EXPECT_DOUBLE_EQ(p.GetSurveyInclination(), 0.5);
    // The inclination offset is added, 0.5 + 0.1 = 0.6, while the azimuth offset is subtracted,
    // 1.0 - 0.2 = 0.8.
    p.SetOffsets(0.1, 0.2, 0);
    EXPECT_NEAR(p.GetSurveyAzimuth(), 0.8, 1e-12);
    EXPECT_NEAR(p.GetSurveyInclination(), 0.6, 1e-12);
}

TEST(StationPosition, JsonWritesPositionThenOrientationAndReadsBack)
{
    TStationPosition p;
    p.SetAngles(0.25, 0, 1.5, 0);
    p.SetPosition(10.5, -5.25, 149.2, 0.002, 0.5);
    TJson j = TJson::object();
    p.WriteJson(j);
    // Keys are collected in the order the object yields them, so the comparison below also checks
    // their order: eight position values, then nine orientation values. The station's depth and
    // time are not among them.
    std::vector<std::string> keys;
    for (const auto& [k, v] : j.items()) {
        keys.push_back(k);
        EXPECT_TRUE(v.is_string()) << k;
    }
    const std::vector<std::string> expected = {
        "North South",  "East West",      "True Vertical Depth", "Closure Distance",   "Closure Direction",
        "Left/Right",   "Dog Leg",        "Vertical Section",    "Azimuth",            "Azimuth Offset",
        "Gyro TF",      "Inclination",    "Inclination Offset",  "Grav TF",            "Tool Face Offset",
        "Azim Manual",  "Inc Manual"};
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(j["North South"], "10.5");
    TStationPosition back;
    back.ReadJson(j);
    EXPECT_TRUE(back == p);
    EXPECT_DOUBLE_EQ(back.GetClosureDirection(), p.GetClosureDirection());
}

TEST(StationPosition, TextsUseLengthAndAngleHelpers)
{
    qvp::TDecimalSeparatorOverride comma(',');
    TStationPosition p;
    p.SetPosition(0, 10, 100, 0, 0);
    EXPECT_EQ(p.GetEastWestText(2, true, true), "10,00 m");
    EXPECT_EQ(p.GetTrueVerticalDepthText(1, false, true), "328,1 ft");
    // North 0 counts as 0.00001 for the closure, so the direction is a hair under 90 degrees and
    // rounds to it at three decimals.
    EXPECT_EQ(p.GetClosureDirectionText(3), "90,000");
    EXPECT_EQ(p.GetLeftRightText(0, true, false), "10");
}

TEST(StationPosition, CopyAndAssignmentCarryAllThreeParts)
{
    TStationPosition p;
    p.SetDepthAndCourseLength(120, 30);
    p.SetAngles(0.3, 0.1, 2.0, 0.2);
    p.SetPosition(1, 2, 3, 0.05, 0);
    const TStationPosition c(p);
    EXPECT_TRUE(c == p);
    // A direct look at one base value, so the check does not rest on operator== alone.
    EXPECT_DOUBLE_EQ(c.GetDepth(), 120);
    TStationPosition d;
    d = p;
    EXPECT_TRUE(d == p);
    // The casts pick the base class's own comparison, which checks the station data apart from
    // angles and position.
    EXPECT_TRUE(static_cast<const TBaseStation&>(d) == static_cast<const TBaseStation&>(p));
}
