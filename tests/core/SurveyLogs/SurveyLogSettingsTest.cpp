/*
 * Pins down how the settings of a survey log start out, how they pass through JSON and what they
 * take from a tie-in station. Each test builds its own TSurveyLogSettings, so the tests share no
 * state and can run in any order. Values go in through Setup, SetTieIn or ReadJson and come back
 * through the getters or WriteJson. In the JSON text, numbers are held as strings.
 */
#include <gtest/gtest.h>

#include "core/SurveyLogs/SurveyLogSettings.h"

TEST(SurveyLogSettings, Defaults)
{
    const TSurveyLogSettings s;
    EXPECT_EQ(s.GetCalculationMethodName(), "Minimum Curvature");
    EXPECT_TRUE(s.IsActiveSurvey());
    const TDistanceComponents min = s.GetMinDistanceThresholds();
    // The total agrees with the three components below: sqrt(8.246211^2 + 4^2 + 4^2) is just short
    // of 10, because 8.246211 is sqrt(68) cut to six decimals.
    EXPECT_NEAR(min.totalDistance, 9.9999998, 1e-7);
    EXPECT_DOUBLE_EQ(min.eastWest, 8.246211);
    EXPECT_DOUBLE_EQ(min.northSouth, 4);
    EXPECT_DOUBLE_EQ(min.trueDepth, 4);
    // Three components of 5 give sqrt(75) = 8.660254.
    EXPECT_NEAR(s.GetMaxDistanceThresholds().totalDistance, 8.660254, 1e-6);
    const TSurveyLogTieIn t = s.CopyTieInStation();
    EXPECT_EQ(t.GetDepth(), 0);
    EXPECT_EQ(t.GetComment(), "Tie In Station");
}

TEST(SurveyLogSettings, ReadingKeepsColourForZeroAndLimitsTheType)
{
    struct Case {
        const char* json;
        TColourRef colour;
        std::uint16_t type, method;
        const char* methodName;
    };
    // A type outside the accepted range (3 or -1) falls back to 0, while an unknown method such as
    // 7 is kept and only its name becomes "--". A colour of "0", one that is not a number, or none
    // at all leaves the colour already set.
    const Case cases[] = {
        {R"({"Survey Color":"0","Survey Log Type":"3"})", 0x123456, 0, 0, "Minimum Curvature"},
        {R"({"Survey Log Type":"-1","Calculation Method":"7"})", 0x123456, 0, 7, "--"},
        {R"({"Survey Color":"255","Survey Log Type":"2","Calculation Method":"3"})", 255, 2, 3, "Average Angle"},
        {R"({"Survey Color":"abc","Survey Log Type":"1","Calculation Method":"1"})", 0x123456, 1, 1,
         "Radius of Curvature"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        TSurveyLogSettings s;
        // A recognisable colour set before reading shows whether ReadJson kept it or overwrote it.
        s.SetSurveyColour(0x123456);
        s.ReadJson(TJson::parse(c.json));
        EXPECT_EQ(s.GetSurveyColour(), c.colour);
        EXPECT_EQ(s.GetSurveyLogType(), c.type);
        EXPECT_EQ(s.GetCalculationMethod(), c.method);
        EXPECT_EQ(s.GetCalculationMethodName(), c.methodName);
    }
}

TEST(SurveyLogSettings, JsonKeepsBothThresholdRecordsAsStringsInOrder)
{
    TSurveyLogSettings s;
    s.SetSurveyName("Well \"7\"");
    TSurveyLogStation tieIn(152.4, 0.1, 1.2);
    tieIn.SetCoordinates(10, -5, 149.2);
    s.Setup(tieIn, 0.5, 2, 1, 20, 0.108, 0xABCDEF);
    TJson j = TJson::object();
    s.WriteJson(j);
    // The total is the 20 given to Setup, no longer the root of the squared components, and must
    // be written as stored.
    EXPECT_EQ(JsonValueText(j["Min Distance Thresholds"]),
              R"({"Total Distance":"20","East West":"8.246211","North South":"4","True Depth":"4"})");
    EXPECT_EQ(JsonValueText(j["Max Distance Thresholds"]),
              R"({"Total Distance":"8.66025403784439","East West":"5","North South":"5","True Depth":"5"})");
    // Collected in the order written, which is not alphabetical, so moving a member in WriteJson
    // fails here.
    std::vector<std::string> keys;
    for (const auto& [k, v] : j.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"Vertical Section Plane", "Calculation Method", "Survey Color",
                                              "Survey Name", "Survey Log Type", "Min Distance Thresholds",
                                              "Max Distance Thresholds", "Hole Radius", "Tie In Station"}));
    TSurveyLogSettings back;
    back.ReadJson(j);
    EXPECT_EQ(back.GetSurveyName(), "Well \"7\"");
    EXPECT_EQ(back.GetMinDistanceThresholds(), s.GetMinDistanceThresholds());
    EXPECT_EQ(back.GetMaxDistanceThresholds(), s.GetMaxDistanceThresholds());
    EXPECT_DOUBLE_EQ(back.GetHoleRadius(), 0.108);
    EXPECT_EQ(back.GetSurveyColour(), 0xABCDEFu);
    EXPECT_DOUBLE_EQ(back.GetVerticalSectionPlane(), 0.5);
    const TSurveyLogTieIn t = back.CopyTieInStation();
    EXPECT_DOUBLE_EQ(t.GetDepth(), 152.4);
    EXPECT_DOUBLE_EQ(t.GetTrueVerticalDepth(), 149.2);
    // The station given to Setup was never named; its tie-in takes the name of the settings.
    EXPECT_EQ(t.GetSurveyName(), "Well \"7\"");
    TJson again = TJson::object();
    back.WriteJson(again);
    // Writing what was read must reproduce the same text, so repeated saves do not drift.
    EXPECT_EQ(JsonValueText(again), JsonValueText(j));
}

TEST(SurveyLogSettings, MembersOfTheWrongKindLeaveTheValues)
{
    TSurveyLogSettings s;
    // A string and an array stand where objects belong; both are passed over and the defaults
    // survive.
    s.ReadJson(TJson::parse(R"({"Min Distance Thresholds":"5","Tie In Station":[1,2]})"));
    EXPECT_NEAR(s.GetMinDistanceThresholds().totalDistance, 9.9999998, 1e-7);
    EXPECT_EQ(s.CopyTieInStation().GetComment(), "Tie In Station");
}

TEST(SurveyLogSettings, SetupStoresOnlyTheThresholdTotal)
{
    TSurveyLogSettings s;
    s.Setup(TSurveyLogStation(), 0, 0, 0, 20, 0, 1);
    const TDistanceComponents min = s.GetMinDistanceThresholds();
    EXPECT_DOUBLE_EQ(min.totalDistance, 20);
    // The components are not rescaled to the new total.
    EXPECT_DOUBLE_EQ(min.eastWest, 8.246211);
}

TEST(SurveyLogSettings, TieInFromAStationTakesEffectiveAnglesAndDepth)
{
    TSurveyLogSettings s;
    s.SetSurveyName("A");
    TSurveyLogStation station(152.4, 0.3, 1.0);
    station.SetManualAzimuth(2.0);
    station.SetGyroToolFace(1.0);
    s.SetTieIn(station);
    TSurveyLogTieIn t = s.CopyTieInStation();
    EXPECT_DOUBLE_EQ(t.GetDepth(), 152.4);
    EXPECT_DOUBLE_EQ(t.GetCourseLength(), 152.4);
    // The manual azimuth 2.0 overrides the measured 1.0 and becomes the tie-in's measured value.
    EXPECT_DOUBLE_EQ(t.GetMeasuredAzimuth(), 2.0);
    EXPECT_EQ(t.GetGyroToolFace(), 0);
    EXPECT_EQ(t.GetSurveyName(), "A");

    // An unset depth must come out as 0 and also clear the 152.4 left by the previous tie-in.
    s.SetTieIn(TSurveyLogStation());  // depth not set
    t = s.CopyTieInStation();
    EXPECT_EQ(t.GetDepth(), 0);
    EXPECT_EQ(t.GetCourseLength(), 0);
}
