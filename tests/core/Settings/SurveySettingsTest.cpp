/*
 * Exercises the survey settings through direct setters, operator text, the JSON block of survey
 * files and INI sections. Operator text gives angles in degrees, while the object and the JSON
 * block hold radians; 9999 in the block marks an angle that is not set. Depending on the setting,
 * an out-of-range value is refused, clamped or wrapped, and a refused one leaves the earlier value
 * standing. Several tests therefore set a known value first and look for it afterwards.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "core/Settings/MovementThresholdSettings.h"
#include "core/Settings/SurveySettings.h"
#include "platform/Regional.h"
#include "tests/core/Settings/TestIni.h"
#include "tests/support/TestAngles.h"

namespace {


}  // namespace

TEST(SurveySettings, Defaults)
{
    TSurveySettings s;
    EXPECT_EQ(s.GetOrientation(), 0);
    EXPECT_EQ(s.GetAccelTypeSelect(), 0);
    EXPECT_FALSE(s.IsLatitudeSet());
    EXPECT_FALSE(s.IsStartingAzimuthSet());
    EXPECT_EQ(s.GetMeasurementType(), 9);
    EXPECT_EQ(s.GetRestTime(), 5);
    EXPECT_EQ(s.GetMaxRestReadings(), 2);
    EXPECT_EQ(s.GetSearchBack(), 40);
    EXPECT_EQ(s.LatitudeText(), "");
    EXPECT_EQ(s.LatitudeError(), "Please set a latitude");
    // The missing latitude alone makes this invalid: orientation 0 is vertical, which needs no
    // starting azimuth.
    EXPECT_FALSE(s.IsValid());
}

TEST(SurveySettings, LatitudeOutsideTheGlobeIsRefusedAndNeverReachesTheEarthRate)
{
    struct Case {
        const char* text;
        bool accepted;
        double degrees;  // stored when accepted
        const char* error;
    } const cases[] = {
        {"45", true, 45, ""},
        {"-33.5", true, -33.5, ""},
        {"90", true, 90, ""},
        {"-90", true, -90, ""},
        {"0", true, 0, ""},
        {"90.0001", false, 0, "The latitude must be between -90 and 90 degrees."},
        {"200", false, 0, "The latitude must be between -90 and 90 degrees."},
        {"-200", false, 0, "The latitude must be between -90 and 90 degrees."},
        {"400", false, 0, "The latitude must be between -90 and 90 degrees."},
        {"9999", false, 0, "The latitude must be between -90 and 90 degrees."},
        {"north", false, 0, "The latitude must be a number of degrees."},
        {"", false, 0, "The latitude must be a number of degrees."},
    };
    for (const auto& c : cases) {
        TSurveySettings s;
        // Gives each case a known latitude to fall back on, so a refusal can be told from a reset
        // to zero.
        ASSERT_TRUE(s.SetLatitudeText("12"));
        EXPECT_EQ(s.SetLatitudeText(c.text), c.accepted) << c.text;
        EXPECT_EQ(TSurveySettings::LatitudeTextError(c.text), c.error) << c.text;
        // For "200" the stored angle must still be 12 degrees, and the earth rate must follow
        // cos(12 degrees), not cos(200 degrees), which would be negative.
        const double want = (c.accepted ? c.degrees : 12) * Deg;
        EXPECT_NEAR(s.GetLatitude(), want, 1e-12) << c.text;
        EXPECT_NEAR(s.HorizontalEarthRate(), std::cos(want) * EarthRate, 1e-9) << c.text;
    }
    TSurveySettings s;
    // This setter takes radians: 3.4907 is about 200 degrees, and -1.6 lies just past -Pi/2, about
    // -1.5708.
    EXPECT_FALSE(s.SetLatitude(3.4907));
    EXPECT_FALSE(s.SetLatitude(-1.6));
    // NaN compares false with both limits, so a check written only as "below or above" would let
    // it in.
    EXPECT_FALSE(s.SetLatitude(std::nan("")));
    EXPECT_FALSE(s.IsLatitudeSet());
    // The poles themselves belong to the range.
    EXPECT_TRUE(s.SetLatitude(Pi / 2));
    EXPECT_TRUE(s.SetLatitude(-Pi / 2));
}

TEST(SurveySettings, EarthRates)
{
    TSurveySettings s;
    // With no latitude set, the result is the full rate, as at the equator where the cosine is 1.
    // At 60 degrees the cosine is 0.5, which halves it.
    EXPECT_DOUBLE_EQ(s.HorizontalEarthRate(), 15.041067178670318);
    ASSERT_TRUE(s.SetLatitudeText("60"));
    EXPECT_NEAR(s.HorizontalEarthRate(), 7.5205335893352, 1e-12);
    qvp::TDecimalSeparatorOverride guard(',');
    EXPECT_EQ(s.HorizontalEarthRateText(4), "7,5205");
    EXPECT_EQ(TSurveySettings::EarthRateText(3), "15,041");
    // Latitude text has two decimals, in degrees, with the separator in force.
    EXPECT_EQ(s.LatitudeText(), "60,00");
}

TEST(SurveySettings, StartingAzimuthWrapsIntoOneTurn)
{
    // Wrapping has to cope with several turns: -800 + 3 * 360 = 280 and -5000 + 14 * 360 = 40. A
    // full turn gives 0, because the range leaves out its upper end.
    struct Case {
        const char* text;
        double degrees;
    } const cases[] = {{"-90", 270}, {"450", 90}, {"0", 0}, {"359.5", 359.5}, {"360", 0}, {"-720", 0},
                       {"-800", 280}, {"-5000", 40}, {"12,5", 12.5}};
    for (const auto& c : cases) {
        TSurveySettings s;
        ASSERT_TRUE(s.SetStartingAzimuthText(c.text)) << c.text;
        EXPECT_NEAR(s.GetStartingAzimuth(), c.degrees * Deg, 1e-9) << c.text;
        EXPECT_GE(s.GetStartingAzimuth(), 0) << c.text;
        EXPECT_LT(s.GetStartingAzimuth(), 2 * Pi) << c.text;
    }
    TSurveySettings s;
    EXPECT_FALSE(s.SetStartingAzimuthText("east"));
    // 9999 is accepted but clears the azimuth instead of being wrapped as an angle, so the marker
    // must be recognised before wrapping.
    EXPECT_TRUE(s.SetStartingAzimuth(9999));
    EXPECT_FALSE(s.IsStartingAzimuthSet());
    EXPECT_EQ(s.StartingAzimuthText(), "");
}

TEST(SurveySettings, ValidityAndErrorTexts)
{
    TSurveySettings s;
    // Horizontal surveys need both a latitude and a starting azimuth; the steps below add one at a
    // time, and the settings turn valid only with the second.
    s.SetHorizontal(true);
    EXPECT_EQ(s.StartingAzimuthError(), "Please set a starting azimuth");
    ASSERT_TRUE(s.SetLatitudeText("10"));
    EXPECT_FALSE(s.IsValid());
    ASSERT_TRUE(s.SetStartingAzimuthText("10"));
    EXPECT_TRUE(s.IsValid());
    EXPECT_EQ(s.StartingAzimuthError(), "");
    EXPECT_EQ(s.LatitudeError(), "");
    // Clears the azimuth again. Back in vertical orientation its absence neither invalidates the
    // settings nor produces an error text.
    s.SetStartingAzimuth(9999);
    s.SetHorizontal(false);
    EXPECT_TRUE(s.IsValid());
    EXPECT_EQ(s.StartingAzimuthError(), "");
}

TEST(SurveySettings, SurveyFilePairsRoundTrip)
{
    // Runs under both separators, so neither the writing nor the reading may depend on the one in
    // force.
    for (char sep : {'.', ','}) {
        qvp::TDecimalSeparatorOverride guard(sep);
        TSurveySettings a;
        a.SetHorizontal(true);
        ASSERT_TRUE(a.SetLatitude(0.5));
        ASSERT_TRUE(a.SetStartingAzimuth(1.25));
        TJson block = TJson::object();
        a.WriteJson(block);
        // Survey files carry '.' whatever the computer's separator.
        EXPECT_EQ(block.dump(), R"({"Orientation":"Horizontal","Latitude":"0.5","Starting Azimuth":"1.25"})");

        TSurveySettings b;
        EXPECT_TRUE(b.ReadJson(&block));
        EXPECT_TRUE(b.IsHorizontal());
        EXPECT_DOUBLE_EQ(b.GetLatitude(), 0.5);
        EXPECT_DOUBLE_EQ(b.GetStartingAzimuth(), 1.25);

        // A comma in the block is understood too, even while the point is the separator in force.
        TJson comma = {{"Orientation", "Vertical"}, {"Latitude", "0,25"}, {"Starting Azimuth", "2,5"}};
        EXPECT_TRUE(b.ReadJson(&comma));
        EXPECT_DOUBLE_EQ(b.GetLatitude(), 0.25);
        EXPECT_DOUBLE_EQ(b.GetStartingAzimuth(), 2.5);
    }
}

TEST(SurveySettings, UnsetAnglesAreWrittenAs9999AndLeaveTheReaderAlone)
{
    TSurveySettings unset;
    TJson block = TJson::object();
    unset.WriteJson(block);
    EXPECT_EQ(block.dump(), R"({"Orientation":"Vertical","Latitude":"9999","Starting Azimuth":"9999"})");

    TSurveySettings reader;
    ASSERT_TRUE(reader.SetLatitudeText("30"));
    ASSERT_TRUE(reader.SetStartingAzimuthText("30"));
    EXPECT_TRUE(reader.ReadJson(&block));  // the reader's own latitude is still set
    EXPECT_NEAR(reader.GetLatitude(), 30 * Deg, 1e-12);
    // The azimuth is treated differently from the latitude: 9999 in the block clears the 30
    // degrees set before.
    EXPECT_FALSE(reader.IsStartingAzimuthSet());

    TSurveySettings empty;
    // The same block gives false here, since this object has no latitude of its own to keep.
    EXPECT_FALSE(empty.ReadJson(&block));
}

TEST(SurveySettings, ReadingRefusesIncompleteBlocksAndOutOfRangeLatitudes)
{
    TSurveySettings s;
    // One missing key refuses the whole block. The orientation and latitude that are present must
    // not be stored either, or the settings would be a mix of two surveys.
    TJson noAzimuth = {{"Orientation", "Horizontal"}, {"Latitude", "0.5"}};
    EXPECT_FALSE(s.ReadJson(&noAzimuth));
    EXPECT_FALSE(s.IsHorizontal());
    EXPECT_FALSE(s.IsLatitudeSet());
    EXPECT_FALSE(s.ReadJson(nullptr));

    // The orientation word is case-sensitive, so "horizontal" reads as vertical. The block still
    // counts as complete, and its latitude of 0.5 is what the next two reads must preserve.
    TJson lowerCase = {{"Orientation", "horizontal"}, {"Latitude", "0.5"}, {"Starting Azimuth", "1"}};
    EXPECT_TRUE(s.ReadJson(&lowerCase));
    EXPECT_FALSE(s.IsHorizontal());

    // 200 degrees in radians: refused, the latitude read before stays.
    TJson outside = {{"Orientation", "Vertical"}, {"Latitude", "3.4907"}, {"Starting Azimuth", "1"}};
    // True although the latitude was refused: the one held from the previous read keeps the
    // settings valid.
    EXPECT_TRUE(s.ReadJson(&outside));
    EXPECT_DOUBLE_EQ(s.GetLatitude(), 0.5);

    TJson garbled = {{"Orientation", "Vertical"}, {"Latitude", "abc"}, {"Starting Azimuth", "1"}};
    EXPECT_TRUE(s.ReadJson(&garbled));
    EXPECT_DOUBLE_EQ(s.GetLatitude(), 0.5);
}

TEST(SurveySettings, IniSectionsInOrderWithDefaults)
{
    TSurveySettings s;
    TTestIni ini;
    s.WriteIni(ini);
    // Compares sections, keys and their order exactly. Latitude and starting azimuth do not appear
    // here; they travel in the survey file's JSON block.
    EXPECT_EQ(ini.Lines(),
              (TLines{"[MovementDetect]", "ZAccelMean=83886", "XYAccelMean=83886", "ZAccelVariance=83886",
                      "XYAccelVariance=83886", "ZGyroMean=67110", "ZHGyroMean=5593", "ZGyroVariance=33554",
                      "ZHGyroVariance=2796", "[ConventionSelect]", "OrientationSelect=0", "AccelTypeSelect=0",
                      "[DataDump]", "IgnoreTimeDepthLog=0", "SearchBack=40", "SearchForward=40"}));
}

TEST(SurveySettings, IniRoundTripAndOutOfRangeValuesKeepTheCurrentOnes)
{
    TSurveySettings a;
    a.SetHorizontal(true);
    a.SetAccelTypeSelect(1);
    a.SetIgnoreTimeDepthLog(true);
    a.SetSearchWindow(12, 170);
    // Eight different numbers, so a threshold stored under another's key would not read back as
    // its own; the last argument must return as ZHGyroVariance.
    a.GetMovementThresholds().SetAll(1, 2, 3, 4, 5, 6, 7, 8);
    TTestIni ini;
    a.WriteIni(ini);

    TSurveySettings b;
    b.ReadIni(ini);
    EXPECT_TRUE(b.IsHorizontal());
    EXPECT_EQ(b.GetAccelTypeSelect(), 1);
    EXPECT_TRUE(b.GetIgnoreTimeDepthLog());
    EXPECT_EQ(b.GetSearchBack(), 12);
    EXPECT_EQ(b.GetSearchForward(), 170);
    EXPECT_EQ(b.GetMovementThresholds().GetZHGyroVariance(), 8);

    // Read into an object that already holds values: 5 is below the search window's minimum of 10
    // and 99999 above its maximum of 180, so 12 and 170 stay.
    TTestIni bad("[ConventionSelect]\nOrientationSelect=65537\n[DataDump]\nSearchBack=5\nSearchForward=99999\n"
                 "IgnoreTimeDepthLog=7\n");
    b.ReadIni(bad);
    EXPECT_TRUE(b.IsHorizontal());  // not wrapped to 1 either way: kept
    EXPECT_EQ(b.GetSearchBack(), 12);
    EXPECT_EQ(b.GetSearchForward(), 170);
    EXPECT_TRUE(b.GetIgnoreTimeDepthLog());

    TTestIni wrap("[ConventionSelect]\nOrientationSelect=65536\n");
    TSurveySettings c;
    c.ReadIni(wrap);
    EXPECT_EQ(c.GetOrientation(), 0);
}

TEST(SurveySettings, ResetBringsBackEveryDefault)
{
    TSurveySettings s;
    s.SetHorizontal(true);
    s.SetLatitudeText("10");
    s.SetMeasurementType(2);
    s.SetRestTime(20);
    s.GetMovementThresholds().SetAll(1, 1, 1, 1, 1, 1, 1, 1);
    // The reset must reach the nested movement thresholds as well as the plain fields.
    s.ResetDefaults();
    EXPECT_FALSE(s.IsHorizontal());
    EXPECT_FALSE(s.IsLatitudeSet());
    EXPECT_EQ(s.GetMeasurementType(), 9);
    EXPECT_EQ(s.GetRestTime(), 5);
    EXPECT_EQ(s.GetMovementThresholds().GetZAccelMean(), 83886);
}

TEST(MemorySettings, SearchWindowOnlyWithinTenTo180)
{
    TMemorySettings m;
    // Refused, not clamped: clamping would give 10 and 180 instead of the default 40 for both.
    m.SetSearchWindow(5, 200);
    EXPECT_EQ(m.GetSearchBack(), 40);
    EXPECT_EQ(m.GetSearchForward(), 40);
    // Both limits are themselves allowed, and they remain after 9 and 181 are refused below.
    m.SetSearchWindow(10, 180);
    EXPECT_EQ(m.GetSearchBack(), 10);
    EXPECT_EQ(m.GetSearchForward(), 180);
    m.SetSearchWindow(9, 181);
    // The texts are padded with zeros to four digits.
    EXPECT_EQ(m.SearchBackText(), "0010");
    EXPECT_EQ(m.SearchForwardText(), "0180");
}

TEST(MemorySettings, RestTimeIsClampedReadingsRefused)
{
    TMemorySettings m;
    // Rest time is pulled to the nearest end of 5 to 30 and the setter still reports success, so 2
    // becomes 5 and 70000 becomes 30.
    struct Case {
        int in, want;
    } const rest[] = {{2, 5}, {45, 30}, {17, 17}, {-70000, 5}, {70000, 30}};
    for (const auto& c : rest) {
        EXPECT_TRUE(m.SetRestTime(c.in));
        EXPECT_EQ(m.GetRestTime(), c.want) << c.in;
    }
    // The reading count runs from 0 to 99. Unlike the rest time, a value outside is turned down
    // with false and the count stays as it was.
    EXPECT_TRUE(m.SetMaxRestReadings(99));
    EXPECT_FALSE(m.SetMaxRestReadings(100));
    EXPECT_FALSE(m.SetMaxRestReadings(-1));
    EXPECT_EQ(m.GetMaxRestReadings(), 99);
    // Cut to 16 bits, 65537 and 65536 would become 1 and 0, both allowed counts, so the range has
    // to be checked on the full number. "3.0" fails because only integer text is taken.
    for (const char* text : {"100", "-1", "65537", "65536", "x", "", "3.0"})
        EXPECT_FALSE(m.SetMaxRestReadingsText(text)) << text;
    EXPECT_EQ(m.GetMaxRestReadings(), 99);
    // Zero is a valid count, not a sign of unreadable text.
    EXPECT_TRUE(m.SetMaxRestReadingsText("0"));
    EXPECT_EQ(m.GetMaxRestReadings(), 0);
}
