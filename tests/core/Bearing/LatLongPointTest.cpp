// Rhumb-line bearing and distance between two typed positions, and the
// degree texts an operator may type, checked under the '.' and the ','
// conventions: neither the texts written nor the texts read follow the locale.
#include <clocale>
#include <cmath>
#include <locale>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Bearing/LatLongPoint.h"
#include "platform/Regional.h"

namespace {

TLatLongPoint Degrees(double latitude, double longitude)
{
    return TLatLongPoint(latitude * std::numbers::pi / 180.0, longitude * std::numbers::pi / 180.0);
}

struct TRoute {
    double fromLat, fromLon, toLat, toLon;
    const char* bearing;
    const char* distance;
};

const TRoute Routes[] = {
    {0, 0, 0, 90, "90.000", "10007.540"},  // 10007.5434 km: only 7 significant digits are kept
    {0, 0, 10, 0, "0.000", "1111.949"},
    {0, 179, 0, -179, "90.000", "222.390"},  // the longitude difference wraps to +2 degrees
    {0, -179, 0, 179, "270.000", "222.390"},
    {10, 0, 0, 0, "180.000", "1111.949"},
    {0, 0, 0, 0, "0.000", "0.000"},  // a point to itself
    {60, 0, 60, 1, "90.000", "55.597"},  // along a parallel: half the equator's degree
    {0, 0, -1, -1, "224.999", "157.249"},
};

struct TTyped {
    const char* text;
    bool accepted;
    double degrees;
};

const TTyped Texts[] = {
    {"45.5", true, 45.5},
    {"45 30", true, 45.5},
    {"45 30'", true, 45.5},
    {"  45 30'  ", true, 45.5},
    {"45 30 36", true, 45.51},
    {"45 30' 36", true, 45.51},
    {"-45 30", true, -45.5},
    {"-45.25", true, -45.25},
    {"-0 30", true, -0.5},  // the sign is the text's, not the degree number's
    {"-0 30 36", true, -0.51},
    {"45 65", true, 46.0 + 5.0 / 60.0},  // minutes up to 69 pass, no range limit
    {"0.0000000001", true, 1e-10},
    {"45 30S", true, -45.5},
    {"45.5W", true, -45.5},
    {"45 30 36N", true, 45.51},
    {"12E", true, 12.0},
    {"1234.5", false, 0},
    {"45 70", false, 0},
    {"abc", false, 0},
    {"-45S", false, 0},  // a sign and a hemisphere letter together
    {"-45 30N", false, 0},
    {"45,5", false, 0},  // only '.' separates decimals
    {"45.", false, 0},
    {"45  30", false, 0},
    {"45 30s", false, 0},
    {"", false, 0},
    {"-", false, 0},
};

// Runs the tables under '.' and under ','.
class LatLongPoint : public ::testing::TestWithParam<char> {
protected:
    void SetUp() override
    {
        if (GetParam() != ',') return;
        // The C and C++ global locales and the program's own number rules all say ','.
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8", "de_DE"})
            if (std::setlocale(LC_NUMERIC, name)) break;
        previousGlobal_ = std::locale::global(std::locale(std::locale::classic(), new TCommaPoint));
        separator_.emplace(',');
        ASSERT_EQ(qvp::FormatFixed(1.5, 1), "1,5") << "the program's number rules must be on ','";
    }
    void TearDown() override
    {
        if (GetParam() != ',') return;
        std::setlocale(LC_NUMERIC, "C");
        std::locale::global(previousGlobal_);
        separator_.reset();
    }

private:
    struct TCommaPoint : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    std::locale previousGlobal_;
    std::optional<qvp::TDecimalSeparatorOverride> separator_;
};

}  // namespace

TEST_P(LatLongPoint, BearingAndDistanceTexts)
{
    for (const TRoute& r : Routes) {
        const TLatLongPoint from = Degrees(r.fromLat, r.fromLon);
        const TLatLongPoint to = Degrees(r.toLat, r.toLon);
        SCOPED_TRACE(testing::Message() << "(" << r.fromLat << ", " << r.fromLon << ") to (" << r.toLat << ", "
                                        << r.toLon << ")");
        EXPECT_EQ(from.BearingText(to), r.bearing);
        EXPECT_EQ(from.DistanceText(to), r.distance);
    }
}

TEST_P(LatLongPoint, QuarterMeridianRoundsToSevenSignificantDigitsFirst)
{
    const TLatLongPoint from = Degrees(0, 0), to = Degrees(0, 90);
    EXPECT_NEAR(from.RhumbDistance(to), 6371.0 * std::numbers::pi / 2, 1e-9);
    EXPECT_NEAR(from.RhumbBearing(to), std::numbers::pi / 2, 1e-12);
    EXPECT_EQ(TLatLongPoint::FormatFixed(10007.5434, 3), "10007.540");
    EXPECT_EQ(TLatLongPoint::FormatFixed(0.123456789, 3), "0.123");
    EXPECT_EQ(TLatLongPoint::FormatFixed(1234567.89, 3), "1234568.000");
    EXPECT_EQ(TLatLongPoint::FormatFixed(-0.0001, 3), "0.000");
    EXPECT_EQ(TLatLongPoint::FormatFixed(-12.34567, 2), "-12.35");
    EXPECT_EQ(TLatLongPoint::FormatDegrees(std::numbers::pi, 3), "180.000");
    EXPECT_EQ(TLatLongPoint::FormatFixed(std::nan(""), 3), "NAN");
}

TEST_P(LatLongPoint, BearingIsInTheHalfOpenRangeAroundNorth)
{
    // Due south is +pi, never -pi; just west of south is close to -pi; west is -pi/2.
    EXPECT_DOUBLE_EQ(Degrees(10, 0).RhumbBearing(Degrees(0, 0)), std::numbers::pi);
    EXPECT_LT(Degrees(0, 0).RhumbBearing(Degrees(-10, -0.001)), -3.1);
    EXPECT_EQ(Degrees(0, 0).BearingText(Degrees(-10, -0.001)), "180.006");
    EXPECT_DOUBLE_EQ(Degrees(0, 10).RhumbBearing(Degrees(0, 0)), -std::numbers::pi / 2);
    EXPECT_EQ(Degrees(0, 10).BearingText(Degrees(0, 0)), "270.000");
}

TEST_P(LatLongPoint, ParsesTheThreeTypedForms)
{
    for (const TTyped& t : Texts) {
        SCOPED_TRACE(testing::Message() << "\"" << t.text << "\"");
        double degrees = 999.0;
        const bool accepted = ParseDegrees(t.text, degrees);
        EXPECT_EQ(accepted, t.accepted);
        if (t.accepted)
            EXPECT_NEAR(degrees, t.degrees, 1e-12);
        else
            EXPECT_EQ(degrees, 999.0) << "a refused text leaves the value alone";
    }
}

TEST_P(LatLongPoint, RefusesLongTexts)
{
    double degrees = 999.0;
    EXPECT_FALSE(ParseDegrees("-123.1234567890S", degrees)) << "a sign and a letter together";
    EXPECT_TRUE(ParseDegrees("123.1234567890S", degrees));
    EXPECT_NEAR(degrees, -123.123456789, 1e-12);
    EXPECT_FALSE(ParseDegrees(std::string(100000, '4'), degrees));
    EXPECT_FALSE(ParseDegrees("45" + std::string(100000, ' ') + "30", degrees));
    EXPECT_NEAR(degrees, -123.123456789, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Separators, LatLongPoint, ::testing::Values('.', ','),
                         [](const auto& info) { return info.param == '.' ? "Point" : "Comma"; });
