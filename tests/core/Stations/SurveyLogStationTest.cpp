/*
 * Checks how a survey log station is written, read back, exported, positioned and measured against
 * other logs. A fixture station and its golden JSON text are compared in both directions, also
 * with a comma as the regional separator. The distance tests place stations by bare coordinates
 * and pass in the other log as a map together with its tie-in. Collision entries gather on the
 * station that makes the call, plan entries on the plan station nearest to it. The last tests
 * cover the colour scales and the tie-in's own, smaller JSON form.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <sstream>

#include "core/Stations/RatioColours.h"
#include "core/Stations/SurveyLogStation.h"
#include "core/Stations/SurveyLogTieIn.h"
#include "platform/Regional.h"
#include "tests/support/TestAngles.h"

namespace {


// A station of another log at the given coordinates.
TSurveyLogStation At(double depth, double n, double e, double v)
{
    // Both angles are zero, as only the coordinates matter to the distance tests. The index is the
    // depth times 1000, so At(10, ...) gets 10000, the same number the tests use as its map key.
    TSurveyLogStation s(depth, 0, 0);
    s.SetIndex(static_cast<std::uint32_t>(depth * 1000));
    s.SetCoordinates(n, e, v);
    return s;
}

// The text is compared as a whole, so key order and number formatting count too. Scalars are
// written as strings, the two raw arrays as numbers. The closure and section values follow from
// the coordinates and the 0.9 rad plane: 47.2417 * cos(1.8352 - 0.9) = 28.0455 for the vertical
// section, and the sine gives 38.016 for left/right.
const char* const GoldenStation =
    R"({"Depth":"1234.5","Course Length":"30.25","Timestamp":"1700000123","Time Offset":"-3600",)"
    R"("Index":"1234500","Station Number":"17",)"
    R"("North South":"-12.3456789012345","East West":"45.6","True Vertical Depth":"1200.125",)"
    R"("Closure Distance":"47.2416742668207","Closure Direction":"1.83519642207332",)"
    R"("Left/Right":"38.0161170540995","Dog Leg":"0.0123","Vertical Section":"28.0455100089371",)"
    R"("Azimuth":"1.75","Azimuth Offset":"0.01","Gyro TF":"3.5","Inclination":"0.5",)"
    R"("Inclination Offset":"-0.02","Grav TF":"0.25","Tool Face Offset":"0.03",)"
    R"("Azim Manual":"2","Inc Manual":"9999",)"
    R"("Raw Accel":[0.125,-0.25,0.96875],"Raw Gyro":[1e-05,-2e-05,5e-05],)"
    R"("Raw Data":"N,01,02","Comment":"checked by \"JD\""})";

TSurveyLogStation GoldenSource()
{
    TBaseStation base(1234500, 17, 1700000123);
    base.SetTimeOffset(-3600);
    base.SetDepthAndCourseLength(1234.5, 30.25);
    TStationOrientation o;
    // The order is inclination, gravity tool face, azimuth, gyro tool face. The offsets below go
    // inclination, azimuth, tool face.
    o.SetAngles(0.5, 0.25, 1.75, 3.5);
    o.SetOffsets(-0.02, 0.01, 0.03);
    // Only the azimuth gets a manual value. The golden text still holds the measured 1.75 under
    // "Azimuth", and shows 9999 for the manual inclination that was not set.
    o.SetManualAzimuth(2);
    TQualityControl q;
    q.SetAccelComponents(0.125, -0.25, 0.96875);
    // The third component is chosen to give the vector a length of 5e-05: 1e-10 + 4e-10 + 2e-9 =
    // 2.5e-9, whose root is 5e-05. That length, not the component of about 4.47e-05, is the third
    // number of "Raw Gyro".
    q.SetGyro({1e-05, -2e-05, std::sqrt(2.5e-9 - 1e-10 - 4e-10)});
    TSurveyLogStation s(o, base, "N,01,02", q);
    s.SetComment("checked by \"JD\"");
    // The last two arguments are the dog leg and the section plane in radians.
    s.SetPosition(-12.3456789012345, 45.6, 1200.125, 0.0123, 0.9);
    return s;
}

}  // namespace

TEST(SurveyLogStation, JsonEqualsTheGoldenTextAndReadsBackEqual)
{
    const TSurveyLogStation s = GoldenSource();
    EXPECT_EQ(s.GetIndex(), 1234500u);  // keyed by its depth
    TJson j = TJson::object();
    s.WriteJson(j);
    EXPECT_EQ(j.size(), 27u);
    EXPECT_EQ(JsonValueText(j), GoldenStation);

    // The survey name is not part of the JSON, so the reader has to supply it along with the
    // number and index.
    const TSurveyLogStation back(TJson::parse(GoldenStation), "Plan A", 17, 1234500u);
    EXPECT_TRUE(back == s);
    EXPECT_EQ(back.GetSurveyName(), "Plan A");
    EXPECT_EQ(back.GetRawData(), "N,01,02");
    EXPECT_DOUBLE_EQ(back.GetManualAzimuth(), 2);
    // Writing the station again also covers fields that the equality operator might not compare.
    TJson again = TJson::object();
    back.WriteJson(again);
    EXPECT_EQ(JsonValueText(again), GoldenStation);
}

TEST(SurveyLogStation, JsonUsesDotsWhateverTheRegionalSeparator)
{
    qvp::TDecimalSeparatorOverride comma(',');
    TJson j = TJson::object();
    GoldenSource().WriteJson(j);
    EXPECT_EQ(JsonValueText(j), GoldenStation);
    // The comma override is still in force here, so reading has to ignore it as well.
    const TSurveyLogStation back(j, "", 17, 1234500u);
    EXPECT_DOUBLE_EQ(back.GetDepth(), 1234.5);
}

TEST(SurveyLogStation, ReadingTakesNumberAndIndexFromTheReader)
{
    // The text says 17 and 1234500; the constructor arguments win.
    const TSurveyLogStation back(TJson::parse(GoldenStation), "x", 3, 99u);
    EXPECT_EQ(back.GetStationNumber(), 3);
    EXPECT_EQ(back.GetIndex(), 99u);
}

TEST(SurveyLogStation, ImportedStationKeepsItsWrappedAnglesAndIndexZero)
{
    // 7 rad is more than a full turn and wraps to about 0.717. The index stays 0 although the
    // depth is 100, so a caller that needs a key must set one.
    const TSurveyLogStation s(100, 0.2, 7);
    EXPECT_NEAR(s.GetAzimuth(), 7 - 2 * std::numbers::pi, 1e-12);
    EXPECT_NEAR(s.GetInclination(), 0.2, 1e-12);
    EXPECT_DOUBLE_EQ(s.GetDepth(), 100);
    EXPECT_EQ(s.GetIndex(), 0u);
}

TEST(SurveyLogStation, ExportLineIsDepthAzimuthInclinationEndedByCarriageReturn)
{
    struct Case {
        bool metric;
        char separator;
        const char* line;
    };
    // The depth has three fixed decimals, in feet when not metric: 1234.5 / 0.3048 = 4050.197. The
    // angles are rounded to three decimals at most and drop trailing zeros.
    const Case cases[] = {
        {true, '.', "1234.500, 100.1, 12.346\r"},
        {false, '.', "4050.197, 100.1, 12.346\r"},
        {true, ',', "1234.500, 100.1, 12.346\r"},  // never a comma inside a field
    };
    TSurveyLogStation s(1234.5, 12.3456 * Deg, 100.1 * Deg);
    s.SetOffsets(0.1, 0.1, 0);  // the effective angles are exported, not the corrected ones
    for (const auto& c : cases) {
        qvp::TDecimalSeparatorOverride sep(c.separator);
        std::ostringstream out;
        s.WriteExportLine(out, c.metric);
        EXPECT_EQ(out.str(), c.line);
    }
    std::ostringstream out;
    // The constructor takes inclination before azimuth but the line has azimuth first, hence "0.5,
    // 0".
    TSurveyLogStation(12.5, 0, 0.5 * Deg).WriteExportLine(out, true);
    EXPECT_EQ(out.str(), "12.500, 0.5, 0\r");
}

TEST(SurveyLogStation, CalculatePositionStoresTheCourseAndPicksTheMethod)
{
    TSurveyLogStation previous(100, 15 * Deg, 20 * Deg);
    previous.SetPosition(0, 0, 0, 0, 0);
    struct Case {
        std::uint16_t method;
        double n, e, v;
    };
    // MD 100 -> 200, I 15 -> 19 deg, A 20 -> 32 deg.
    const Case cases[] = {
        {0, 25.98393, 13.06163, 95.64046},
        {1, 26.22487, 12.79072, 95.61106},
        {2, 25.96539, 13.05231, 95.57222},
        {3, 26.27819, 12.81673, 95.63048},
        {9, 25.98393, 13.06163, 95.64046},  // unknown numbers compute as minimum curvature
    };
    // The vertical column tells the methods apart: 2 averages the two cosines, 50 * (cos 15 + cos
    // 19) = 95.572, while 3 uses the mean angle, 100 * cos 17 = 95.630.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        TSurveyLogStation s(200, 19 * Deg, 32 * Deg);
        ASSERT_TRUE(s.CalculatePosition(0, previous, c.method));
        EXPECT_DOUBLE_EQ(s.GetCourseLength(), 100);
        EXPECT_NEAR(s.GetNorthSouth(), c.n, 5e-6);
        EXPECT_NEAR(s.GetEastWest(), c.e, 5e-6);
        EXPECT_NEAR(s.GetTrueVerticalDepth(), c.v, 5e-6);
        // The rate is per 30 m: the tangent turns about 5.301 degrees over 100 m, and 5.301 * 30 /
        // 100 = 1.590.
        EXPECT_NEAR(s.GetDogLeg() / Deg, 1.59037, 5e-6);  // the same for every method
    }
}

TEST(SurveyLogStation, CopyStartsWithoutDistances)
{
    std::map<int, TSurveyLogStation> other;
    other.emplace(1000, At(1, 3, 4, 0));
    TSurveyLogTieIn tieIn;
    TSurveyLogStation s(0, 0, 0);
    s.AddNearestCollisionDistance("Offset", other, tieIn, 10);
    ASSERT_EQ(s.GetCollisionDistances().size(), 1u);
    // Distances belong to the station they were measured on. Code that copies a station has to
    // measure again before showing them.
    const TSurveyLogStation copy(s);
    EXPECT_TRUE(copy.GetCollisionDistances().empty());
    EXPECT_EQ(copy.GetCollisionDistanceText(2, true), "");
    EXPECT_EQ(copy.GetCollisionDistanceColour(), 0u);
}

TEST(SurveyLogStation, NearestCollisionStationInWholeMillimetres)
{
    qvp::TDecimalSeparatorOverride dot('.');
    TSurveyLogTieIn tieIn;
    tieIn.SetCoordinates(0, 0, 1000);  // far away
    std::map<int, TSurveyLogStation> other;
    other.emplace(10000, At(10, 5.0002, 0, 0));  // 5.0002 m -> key 5000
    other.emplace(20000, At(20, 0, 4.9998, 0));  // 4.9998 m -> key 5000, later: loses the tie
    other.emplace(30000, At(30, 0, 0, 6));
    TSurveyLogStation s(0, 0, 0);
    s.AddNearestCollisionDistance("Offset 1", other, tieIn, 10);
    const auto entries = s.GetCollisionDistances();
    ASSERT_EQ(entries.size(), 1u);
    const auto& [key, entry] = *entries.begin();
    EXPECT_EQ(key, 5000);
    EXPECT_EQ(entry.surveyName, "Offset 1");
    EXPECT_EQ(entry.stationKey, 10000);
    EXPECT_FALSE(entry.isTieIn);
    EXPECT_DOUBLE_EQ(entry.northSouth, 5.0002);
    // The ratio is the unrounded distance over the threshold, 5.0002 / 10; only the key is rounded
    // to millimetres.
    EXPECT_NEAR(entry.ratio, 0.50002, 1e-12);
    EXPECT_EQ(s.GetCollisionDistanceText(3, true), "5.000 m");
    EXPECT_EQ(s.GetCollisionDistanceColour(), CollisionRatioColour(0.50002));
    EXPECT_TRUE(s.GetPlanDistances().empty());  // the scratch is left empty

    // A second log adds its own entry; the nearer one comes first.
    std::map<int, TSurveyLogStation> second;
    second.emplace(5000, At(5, 0, 0, 2));
    s.AddNearestCollisionDistance("Offset 2", second, tieIn, 4);
    const auto both = s.GetCollisionDistances();
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both.begin()->second.surveyName, "Offset 2");
    // The text follows the nearest entry, so it has moved from 5 m to the 2 m of the second log.
    EXPECT_EQ(s.GetCollisionDistanceText(1, true), "2.0 m");
}

TEST(SurveyLogStation, LogWithoutStationsStillGivesItsTieIn)
{
    TSurveyLogTieIn tieIn;
    tieIn.SetCoordinates(3, 4, 0);
    std::map<int, TSurveyLogStation> none;
    TSurveyLogStation s(0, 0, 0);
    // With no stations to search, the tie-in is the only candidate: 3, 4, 0 lies 5 m away, which
    // gives key 5000.
    s.AddNearestCollisionDistance("Empty", none, tieIn, 0);
    const auto entries = s.GetCollisionDistances();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries.begin()->second.isTieIn);
    EXPECT_EQ(entries.begin()->first, 5000);
    EXPECT_TRUE(std::isinf(entries.begin()->second.ratio));  // a zero threshold
}

TEST(SurveyLogStation, TieInLosesATieToAStation)
{
    TSurveyLogTieIn tieIn;
    // Exactly as far away as the station below, 5 m, so only the tie rule decides.
    tieIn.SetCoordinates(0, 5, 0);
    std::map<int, TSurveyLogStation> other;
    other.emplace(7000, At(7, 5, 0, 0));
    TSurveyLogStation s(0, 0, 0);
    s.AddNearestCollisionDistance("Offset", other, tieIn, 10);
    EXPECT_FALSE(s.GetCollisionDistances().begin()->second.isTieIn);
}

TEST(SurveyLogStation, PlanStationRecordsTheActiveStationsNearestToIt)
{
    TSurveyLogTieIn tieIn;
    tieIn.SetCoordinates(0, 0, -100);
    std::map<int, TSurveyLogStation> plan;
    plan.emplace(10000, At(10, 0, 0, 10));
    plan.emplace(20000, At(20, 0, 0, 20));
    TSurveyLogStation a(11, 0, 0), b(12, 0, 0), c(19, 0, 0);
    // These indexes are what the plan entries report as stationKey; the constructor alone would
    // leave them at 0.
    a.SetIndex(11000);
    b.SetIndex(12000);
    c.SetIndex(19000);
    a.SetCoordinates(1, 0, 10);
    b.SetCoordinates(0.5, 0, 10);
    c.SetCoordinates(0, 0, 19);
    // a and b lie 1 m and 0.5 m from the plan station at 10, c 1 m from the one at 20. Over the
    // threshold of 2 the ratios are 0.5, 0.25 and 0.5. The tie-in is more than 100 m off and never
    // the nearest.
    for (const TSurveyLogStation* s : {&a, &b, &c}) s->AddNearestPlanDistance("Active", "Plan", plan, tieIn, 2);
    const auto first = plan.at(10000).GetPlanDistances();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first.begin()->first, 500);  // b is nearer and comes first
    EXPECT_EQ(first.begin()->second.stationKey, 12000);
    EXPECT_NEAR(first.begin()->second.ratio, 0.25, 1e-12);
    EXPECT_EQ(std::next(first.begin())->second.surveyName, "Active");
    const auto second = plan.at(20000).GetPlanDistances();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second.begin()->second.stationKey, 19000);
    EXPECT_EQ(plan.at(20000).GetPlanDistanceColour(), PlanRatioColour(0.5));
    EXPECT_TRUE(a.GetPlanDistances().empty());
}

TEST(RatioColours, ScalesCompareStrictly)
{
    struct Case {
        double ratio;
        TColourRef collision, plan;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The two scales run opposite ways: the colour for the lowest collision ratios is the one for
    // the highest plan ratios. NaN compares false with every bound; it gets the colour of 2.0 on
    // the collision scale but that of 0.3 on the plan scale.
    const Case cases[] = {
        {0.3, 0x262DDE, 0x2C6D00},  {0.5, 0x262DDE, 0x2C6D00},  {0.55, 0x262DDE, 0x2C6D00},
        {0.56, 0x262DDE, 0x54A331}, {1.0, 0x262DDE, 0x4A6AFB},  {1.1, 0x4A6AFB, 0x262DDE},
        {1.2, 0x91AEFC, 0x262DDE},  {1.65, 0x76C474, 0x262DDE}, {1.7, 0x54A331, 0x262DDE},
        {2.0, 0x54A331, 0x262DDE},  {nan, 0x54A331, 0x2C6D00},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ratio);
        EXPECT_EQ(CollisionRatioColour(c.ratio), c.collision);
        EXPECT_EQ(PlanRatioColour(c.ratio), c.plan);
    }
}

TEST(SurveyLogTieIn, DefaultWritesZerosAndItsComment)
{
    const TSurveyLogTieIn t;
    // A new tie-in starts with a tiny closure distance instead of 0. The JSON below has no key for
    // it.
    EXPECT_DOUBLE_EQ(t.GetClosureDistance(), 0.00001);
    EXPECT_DOUBLE_EQ(t.GetCourseLength(), 0);
    TJson j = TJson::object();
    t.WriteJson(j);
    EXPECT_EQ(JsonValueText(j), R"({"SurveyName":"","Comment":"Tie In Station","Depth":"0","North":"0",)"
                                R"("East":"0","TVD":"0","Azimuth":"0","Inclination":"0"})");
}

TEST(SurveyLogTieIn, RoundTripKeepsDepthCoordinatesAndAngles)
{
    TSurveyLogTieIn t;
    t.SetSurveyName("Well 1");
    t.SetDepth(150);
    // Dog leg and section plane are not written to the JSON, so the values derived from them read
    // back as 0 below.
    t.SetPosition(10, -5, 149.2, 0.01, 0.3);
    t.SetInclination(0.1);
    t.SetAzimuth(1.2);
    // The manual 1.3 takes the place of the measured 1.2 in the text. After reading it is the
    // measured azimuth, and the mark that it was manual is gone.
    t.SetManualAzimuth(1.3);
    TJson j = TJson::object();
    t.WriteJson(j);
    EXPECT_EQ(j["SurveyName"], "Well 1");
    EXPECT_EQ(j["Azimuth"], "1.3");  // the effective azimuth
    const TSurveyLogTieIn back(j, "Other", 0, 0u);
    EXPECT_EQ(back.GetSurveyName(), "Other");
    EXPECT_DOUBLE_EQ(back.GetDepth(), 150);
    EXPECT_DOUBLE_EQ(back.GetNorthSouth(), 10);
    EXPECT_DOUBLE_EQ(back.GetEastWest(), -5);
    EXPECT_DOUBLE_EQ(back.GetTrueVerticalDepth(), 149.2);
    EXPECT_NEAR(back.GetInclination(), 0.1, 1e-12);
    EXPECT_DOUBLE_EQ(back.GetMeasuredAzimuth(), 1.3);
    EXPECT_FALSE(back.IsManualAzimuthSet());
    EXPECT_EQ(back.GetClosureDistance(), 0);
    EXPECT_EQ(back.GetVerticalSection(), 0);
    EXPECT_EQ(back.GetDogLeg(), 0);
    EXPECT_EQ(back.GetComment(), "Tie In Station");
}

TEST(SurveyLogTieIn, MissingCoordinatesReadAsZero)
{
    // East and TVD are absent; each reads as 0 instead of failing the whole station.
    const TSurveyLogTieIn back(TJson::parse(R"({"Depth":"5","North":"2"})"), "", 0, 0u);
    EXPECT_DOUBLE_EQ(back.GetNorthSouth(), 2);
    EXPECT_DOUBLE_EQ(back.GetEastWest(), 0);
    EXPECT_DOUBLE_EQ(back.GetTrueVerticalDepth(), 0);
}
