/*
 * Turns lengths, temperatures, dog legs and angles into display text, rounds them and reads
 * numbers back, each against worked values. The text tests run once with '.' and once with ',' as
 * decimal separator, set by an override object that lives as long as the test. Lengths go in as
 * metres and angles as radians; the flags passed along choose the unit, the suffix and the angle
 * convention.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "core/common/Convert.h"
#include "platform/Regional.h"

namespace {

// Multiplying by it turns degrees into radians, so the cases can be written in degrees.
const double kDeg = 3.14159265358979323846 / 180.0;

// Texts are written with '.'; under ',' the expected text swaps it.
std::string Sep(std::string s, char sep)
{
    // Replaces each '.', so an expected text may hold a point only as its decimal separator.
    for (char& c : s)
        if (c == '.') c = sep;
    return s;
}

class ConvertTexts : public ::testing::TestWithParam<char> {};

}  // namespace

TEST_P(ConvertTexts, FollowTheRegionalSeparator)
{
    const char sep = GetParam();
    // Must come before the table, whose texts are formatted while the array is being initialised.
    qvp::TDecimalSeparatorOverride guard(sep);
    struct Case {
        std::string got;
        const char* want;
    };
    // Worked values: 100 m times 3.28084 is 328.08 ft; 1 degree per 30 m times 30.48 / 30 is 1.016
    // per 100 ft. An inclination of 60 degrees becomes 60 - 90 = -30 with the first flag, and 30
    // when the second negates that. A value that rounds to zero loses its minus sign. 12345.6 has
    // more whole digits than the three allowed, so it turns scientific.
    const Case cases[] = {
        {LengthText(100, 2, false, true, 15), "328.08 ft"},
        {LengthText(100, 2, true, true, 15), "100.00 m"},
        {LengthText(-0.001, 2, true, false, 15), "0.00"},
        {FormatLengthText("100", 1, false, false), "328.1"},
        {FormatLengthText("-", 1, false, false), "-"},
        {TemperatureText(20, false, true, 1, 15), "68.0 F"},
        {TemperatureText(20, true, true, 1, 15), "20.0 C"},
        {TemperatureText(-40, false, false, 0, 15), "-40"},
        {DogLegText(1 * kDeg, 5, true, true, 15), "1.00000/30 m"},
        {DogLegText(1 * kDeg, 5, false, true, 15), "1.01600/100 ft"},
        {InclinationText(90 * kDeg, 2, true, false, 15), "0.00"},
        {InclinationText(60 * kDeg, 1, true, true, 15), "30.0"},
        {InclinationText(60 * kDeg, 1, true, false, 15), "-30.0"},
        {InclinationText(60 * kDeg, 1, false, true, 15), "60.0"},  // negated alone does nothing
        {RadToDegText(45 * kDeg, 3, 15), "45.000"},
        {FloatFixedText(123.456, 2, 4), "123.50"},  // four significant digits, padded
        {FloatFixedText(0.5, 0, 15), "0"},
        {FloatFixedText(12345.6, 1, 3), "1.23E+04"},
        // Correct rounding of the binary value: 2.675 is stored below the
        // half, 0.125 is an exact tie and goes to the even digit.
        {qvp::FormatFixed(2.675, 2), "2.67"},
        {qvp::FormatFixed(0.125, 2), "0.12"},
        {qvp::FormatFixed(0.375, 2), "0.38"},
        {qvp::FormatFixed(-0.004, 2), "0.00"},
        {qvp::FormatFixed(-1.5, 0), "-2"},
        {qvp::FormatFixed(1e20, 1), "100000000000000000000.0"},
        {qvp::FormatFixed(-1.7976931348623157e308, 0).substr(0, 6), "-17976"},
        {qvp::FormatFixed(0.1, 30), "0.100000000000000005551115123126"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, Sep(c.want, sep));
}

INSTANTIATE_TEST_SUITE_P(Separators, ConvertTexts, ::testing::Values('.', ','));

TEST_P(ConvertTexts, GeneralTextKeepsFifteenDigitsAndGoesScientificOnlyAtTheEnds)
{
    const char sep = GetParam();
    qvp::TDecimalSeparatorOverride guard(sep);
    // Trailing zeros are not padded, and the exponent has a sign and at least two digits. Sixteen
    // nines do not fit fifteen digits, so they round up to 1E+16.
    struct Case {
        double value;
        const char* want;
    } const cases[] = {
        {0, "0"},
        {-300, "-300"},
        {1234.5678, "1234.5678"},
        {0.1 + 0.2, "0.3"},  // 15 digits hide the binary error
        {-0.00075, "-0.00075"},
        {0.00001, "0.00001"},  // the smallest magnitude still fixed
        {0.0000099, "9.9E-06"},
        {999999999999999.0, "999999999999999"},
        {9999999999999999.0, "1E+16"},  // rounding carries into a sixteenth digit
        {-1.5e20, "-1.5E+20"},
    };
    for (const auto& c : cases) EXPECT_EQ(FloatGeneralText(c.value), Sep(c.want, sep)) << c.value;
}

TEST(Convert, RoundToDecimalsSendsHalvesTowardMinusInfinity)
{
    // The results match ceil(v * 10^n - 0.5): 2.5 gives 2 and -2.5 gives -3. 2.5 and 0.125 are
    // exact in binary, so these are true ties; -0.125 gives -0.13, where rounding to even would
    // give -0.12.
    struct Case {
        double v;
        int n;
        double want;
    } const cases[] = {
        {2.5, 0, 2}, {2.51, 0, 3}, {0.125, 2, 0.12}, {-0.125, 2, -0.13}, {-2.5, 0, -3}, {1.0, 3, 1.0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(RoundToDecimals(c.v, c.n), c.want) << c.v << " " << c.n;
}

TEST(Convert, LengthsAndInclinationsRoundTrip)
{
    // The input is itself rounded to five decimals, hence a tolerance instead of equality.
    EXPECT_NEAR(ToMetres(328.08399, false), 100.0, 1e-6);
    EXPECT_DOUBLE_EQ(ToMetres(12.5, true), 12.5);
    EXPECT_DOUBLE_EQ(FromMetres(1, false), 3.2808398950132);
    // The way back from the text: 90 - 30 = 60 with both flags, 0 + 90 = 90 with the first alone,
    // and no change with the second alone.
    EXPECT_NEAR(InclinationToRadians(30, true, true), 60 * kDeg, 1e-12);
    EXPECT_NEAR(InclinationToRadians(0, true, false), 90 * kDeg, 1e-12);
    EXPECT_NEAR(InclinationToRadians(12, false, true), 12 * kDeg, 1e-12);
    EXPECT_DOUBLE_EQ(RadToDegRounded(kDeg * 1.234567, 5), 1.23457);
}

TEST(Regional, ParsingAcceptsBothSeparatorsAndRejectsJunk)
{
    double d = -1;
    EXPECT_TRUE(qvp::TryParseDouble(" 3,5 ", d));
    EXPECT_DOUBLE_EQ(d, 3.5);
    EXPECT_TRUE(qvp::TryParseDouble("+2.25", d));
    EXPECT_DOUBLE_EQ(d, 2.25);
    // Rejected are blank texts, a second separator, words, "nan" and a number too large for a
    // double.
    for (const char* bad : {"", " ", "1.2.3", "abc", "1e999", "nan", "1,2,3"}) {
        EXPECT_FALSE(qvp::TryParseDouble(bad, d)) << bad;
    }
    std::int32_t i = 0;
    EXPECT_TRUE(qvp::TryParseInt("-2147483648", i));
    EXPECT_EQ(i, INT32_MIN);
    // One above the largest 32-bit value is refused, not wrapped round.
    EXPECT_FALSE(qvp::TryParseInt("2147483648", i));
    EXPECT_FALSE(qvp::TryParseInt("65536x", i));
}
