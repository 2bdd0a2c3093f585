/*
 * Exercises the display settings as a whole: defaults, storage in INI and JSON, text formatting,
 * unit and inclination conventions, and the colour helpers. Values are held in metres and radians,
 * and the conventions are applied only when text or plot values are made or typed text is read
 * back. The INI and JSON paths differ in what they do with missing or unknown values, so each has
 * its own tests. Text tests run once per decimal separator, with the override in place before any
 * text is formatted.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "core/Settings/DisplaySettingsEx.h"
#include "core/common/Convert.h"
#include "platform/Regional.h"
#include "tests/core/Settings/SeparatorText.h"
#include "tests/core/Settings/TestIni.h"
#include "tests/support/TestAngles.h"

namespace {


// The parameter is the decimal separator in force, so each text test runs with a dot and with a
// comma.
class DisplayTexts : public ::testing::TestWithParam<char> {};

}  // namespace

TEST(DisplaySettings, FreshObjectHoldsTheDefaults)
{
    TDisplaySettingsEx d;
    EXPECT_TRUE(d.IsMetric());
    EXPECT_TRUE(d.IsOilGasConvention());
    EXPECT_EQ(d.GetPrecision(), 2);
    EXPECT_TRUE(d.GetEqualScaleNSEW());
    EXPECT_TRUE(d.GetEqualScaleTVDVS());
    EXPECT_TRUE(d.GetEqualScaleMDLR());
    EXPECT_TRUE(d.GetDisplayGraphStations());
    EXPECT_FALSE(d.HasStationDepth());
    // A depth that isn't set shows as a dash, so it can't be mistaken for a depth of 0.
    EXPECT_EQ(d.StationDepthText(2), "-");
    EXPECT_EQ(d.GetMaxDepthDistance(), 30.0);
    EXPECT_FALSE(d.GetCenterOnStation());
    EXPECT_EQ(d.GetUnixDateFormat(), "%y-%m-%d");
    EXPECT_EQ(d.GetDateTimeDateFormat(), "yy-MM-dd");
}

TEST(DisplaySettings, DefaultsGoToTheIniInOrder)
{
    TDisplaySettingsEx d;
    TTestIni ini;
    d.WriteIni(ini);
    // The whole list is compared, so a renamed key, a changed order or a new key fails here. Flags
    // are written as 0 or 1, and the depth distance of 30.0 without a fraction.
    EXPECT_EQ(ini.Lines(),
              (TLines{"[DisplaySettings]", "MaxDepthDistance=30", "CenterOnStation=0", "DisplayPrecision=2",
                      "EqualScaleNSEW=1", "EqualScaleTVDVS=1", "EqualScaleMDLR=1", "DisplayGraphStations=1",
                      "UnixDateStringFormat=%y-%m-%d", "DateTimeDateStringFormat=yy-MM-dd", "[ConventionSelect]",
                      "UnitConvention=1", "ZeroConvention=0"}));
}

TEST(DisplaySettings, IniRoundTripRestoresEveryStoredValue)
{
    TTestIni ini("[DisplaySettings]\nMaxDepthDistance=12.5\nCenterOnStation=1\nDisplayPrecision=4\n"
                 "EqualScaleNSEW=0\nEqualScaleTVDVS=1\nEqualScaleMDLR=0\nDisplayGraphStations=0\n"
                 "UnixDateStringFormat=%d/%m/%Y\nDateTimeDateStringFormat=dd/MM/yyyy\n"
                 "[ConventionSelect]\nUnitConvention=0\nZeroConvention=2\n");
    // The first object proves the reading and the second proves that the written text carries the
    // same values. The stored values mostly differ from the defaults, so a key that was skipped
    // would show.
    TDisplaySettingsEx a;
    a.ReadIni(ini);
    TTestIni out;
    a.WriteIni(out);
    TDisplaySettingsEx b;
    b.ReadIni(out);
    for (const TDisplaySettingsEx* d : {&a, &b}) {
        EXPECT_EQ(d->GetMaxDepthDistance(), 12.5);
        EXPECT_TRUE(d->GetCenterOnStation());
        EXPECT_EQ(d->GetPrecision(), 4);
        EXPECT_FALSE(d->GetEqualScaleNSEW());
        EXPECT_TRUE(d->GetEqualScaleTVDVS());
        EXPECT_FALSE(d->GetEqualScaleMDLR());
        EXPECT_FALSE(d->GetDisplayGraphStations());
        EXPECT_EQ(d->GetUnixDateFormat(), "%d/%m/%Y");
        EXPECT_EQ(d->GetDateTimeDateFormat(), "dd/MM/yyyy");
        // UnitConvention=0 means imperial and ZeroConvention=2 means positive down.
        EXPECT_FALSE(d->IsMetric());
        EXPECT_TRUE(d->IsPositiveDown());
    }
}

TEST(DisplaySettings, UnknownZeroConventionIsKeptButShowsUnconvertedAndIsNotWritten)
{
    // Both values are outside what the options call would produce: 3 names no convention, and 9
    // decimals is above its limit of 5. Reading the INI keeps them as they are.
    TTestIni ini("[ConventionSelect]\nZeroConvention=3\n[DisplaySettings]\nDisplayPrecision=9\n");
    TDisplaySettingsEx d;
    d.ReadIni(ini);
    EXPECT_EQ(d.GetZeroConvention(), 3);
    EXPECT_EQ(d.GetPrecision(), 9);
    EXPECT_FALSE(d.IsOilGasConvention());
    EXPECT_FALSE(d.IsDipConvention());
    // With no convention matched the angle is shown as stored, 30 degrees, with no 90-degree
    // shift.
    EXPECT_EQ(d.InclinationText(30 * Deg, 1, 8), "30.0");
    TJson block = TJson::object();
    d.WriteJson(block);
    // The Zero pair is left out because 3 has no name to write, while Units is still written.
    EXPECT_EQ(block.dump(), R"({"Units":"Metric"})");

    // Beyond the 16-bit field: refused rather than wrapped to 0 or 1.
    TTestIni wide("[ConventionSelect]\nZeroConvention=65537\n");
    // 65537 is 65536 + 1, so cutting it to 16 bits would give 1, a valid convention. The 3 read
    // earlier has to survive instead.
    d.ReadIni(wide);
    EXPECT_EQ(d.GetZeroConvention(), 3);
}

TEST(DisplaySettings, SurveyFilePairsRoundTripAndMissingOnesGiveDefaults)
{
    TDisplaySettingsEx a;
    a.SetDisplayOptions(2, false, false, false);  // mining, imperial
    TJson block = TJson::object();
    a.WriteJson(block);
    EXPECT_EQ(block.dump(), R"({"Zero":"Mining","Units":"Imperial"})");
    TDisplaySettingsEx b;
    b.ReadJson(&block);
    EXPECT_EQ(b.GetZeroConvention(), TDisplaySettings::Mining);
    EXPECT_FALSE(b.IsMetric());

    // This object still holds mining and imperial from the read above. Both go back to the
    // defaults, so a JSON read resets what it doesn't find, unlike the INI read of the thresholds,
    // which keeps it.
    TJson none = {{"Name", "x"}};
    b.ReadJson(&none);
    EXPECT_TRUE(b.IsOilGasConvention());
    EXPECT_TRUE(b.IsMetric());

    struct Case {
        const char* zero;
        std::int16_t want;
    } const cases[] = {{"OilGas", 0}, {"Mining", 1}, {"Reverse", 2}, {"mining", 0}, {"", 0}};
    // Names are matched with their case: "mining" gives 0 rather than 1, and "imperial" leaves the
    // units metric.
    for (const auto& c : cases) {
        TJson v = {{"Zero", c.zero}, {"Units", "imperial"}};
        b.ReadJson(&v);
        EXPECT_EQ(b.GetZeroConvention(), c.want) << c.zero;
        EXPECT_TRUE(b.IsMetric());
    }
}

TEST(DisplaySettings, DisplayOptionsClampThePrecision)
{
    TDisplaySettingsEx d;
    struct Case {
        int in, want;
    } const cases[] = {{7, 5}, {-1, 0}, {3, 3}, {5, 5}, {0, 0}};
    for (const auto& c : cases) {
        // The arguments are precision, oil and gas convention, positive down and metric. Precision
        // is limited to 0 to 5, so 7 becomes 5 and -1 becomes 0.
        d.SetDisplayOptions(c.in, true, false, true);
        EXPECT_EQ(d.GetPrecision(), c.want) << c.in;
    }
    d.SetDisplayOptions(2, false, true, false);
    EXPECT_TRUE(d.IsPositiveDown());
    EXPECT_FALSE(d.IsMetric());
    d.SetPrecision(12);  // the plain setter stores as given
    EXPECT_EQ(d.GetPrecision(), 12);
}

TEST_P(DisplayTexts, LengthsTemperaturesInclinationsAndDogLegs)
{
    const char sep = GetParam();
    // Has to stay alive for the whole test, because texts are both formatted and parsed under this
    // separator.
    qvp::TDecimalSeparatorOverride guard(sep);
    TDisplaySettingsEx metric;
    TDisplaySettingsEx imperial;
    imperial.SetMetric(false);
    TDisplaySettingsEx mining;
    mining.SetZeroConvention(false, false);
    TDisplaySettingsEx reverse;
    reverse.SetZeroConvention(false, true);

    struct Case {
        std::string got;
        const char* want;
    };
    // A decimals argument of 999 takes the precision of the settings, 2 here. Mining shows
    // inclination - 90 and reverse shows 90 - inclination, so 60 degrees gives -30.0 and 30.0. Dog
    // legs come in per 30 m, and 100 ft is 30.48 m, so the imperial figure is 30.48 / 30 = 1.016
    // times larger: 2.5 gives 2.54. Text that isn't a number, such as "-", passes through
    // unchanged.
    const Case cases[] = {
        {metric.LengthText(100, false, 999, 8), "100.00"},
        {metric.LengthText(100, true), "100.00 m"},
        {imperial.LengthText(100, true, 999, 8), "328.08 ft"},
        {imperial.LengthText(100, false, 1, 8), "328.1"},
        {imperial.FormatLengthText("100", true), "328.08 ft"},
        {imperial.FormatLengthText(Sep("30.48", sep), false, 0), "100"},
        {imperial.FormatLengthText("-", true), "-"},
        {metric.TemperatureText(20, true, 1, 8), "20.0C"},
        {imperial.TemperatureText(20, true, 1, 8), "68.0F"},
        {imperial.TemperatureText(-40, false, 0, 8), "-40"},
        {metric.InclinationText(0, 0, 8), "0"},
        {mining.InclinationText(0, 0, 8), "-90"},
        {reverse.InclinationText(0, 0, 8), "90"},
        {mining.InclinationText(90 * Deg, 2, 8), "0.00"},
        {reverse.InclinationText(60 * Deg, 1, 8), "30.0"},
        {mining.InclinationText(60 * Deg, 1, 8), "-30.0"},
        {metric.InclinationText(12.345 * Deg, 2, 8), "12.35"},
        {DogLegText(1 * Deg, 5, true, true, 15), "1.00000/30 m"},
        {DogLegText(1 * Deg, 5, false, true, 15), "1.01600/100 ft"},
        {DogLegText(2.5 * Deg, 2, false, false, 15), "2.54"},
        {DogLegText(1.000004 * Deg, 6, false, false, 15), "1.016000"},  // rounded to 5 decimals first
        {metric.StationDepthText(2), "-"},
        {RadiansToDegreesText(45 * Deg, 3, 8), "45.000"},
        {FixedText(1234.5678, 2, 8), "1234.57"},
    };
    // Expected texts are written with a dot and adapted to the separator here, so one table serves
    // both runs.
    for (const auto& c : cases) EXPECT_EQ(c.got, Sep(c.want, sep)) << c.want;

    metric.SetStationDepth(1234.5);
    EXPECT_EQ(metric.StationDepthText(2), Sep("1234.50", sep));
    EXPECT_TRUE(metric.HasStationDepth());
}

INSTANTIATE_TEST_SUITE_P(Separators, DisplayTexts, ::testing::Values('.', ','));

TEST_P(DisplayTexts, RoundToDecimalsSendsHalvesTowardMinusInfinity)
{
    qvp::TDecimalSeparatorOverride guard(GetParam());
    struct Case {
        double value;
        int n;
        // The ties are exact in binary, so they test the rule and not representation error. 2.5
        // going to 2 rules out rounding half up, and 3.5 going to 3 rules out half to even. For
        // negatives the same rule moves away from zero, -2.5 to -3.
        double want;
    } const cases[] = {{2.5, 0, 2}, {2.51, 0, 3}, {0.125, 2, 0.12}, {-0.125, 2, -0.13}, {-2.5, 0, -3}, {3.5, 0, 3}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(RoundToDecimals(c.value, c.n), c.want) << c.value;
}

TEST(DisplaySettings, TypedInclinationsGoBackUnderEachConvention)
{
    TDisplaySettingsEx d;
    struct Case {
        bool oilGas, positiveDown;
        // Typed text is undone by the reverse of the display rule: mining adds 90, so -90 becomes
        // 0, and positive down subtracts from 90, so 30 becomes 60.
        double typed, inclinationDegrees;
    } const cases[] = {{true, false, 30, 30}, {false, false, -90, 0}, {false, false, 0, 90},
                       {false, true, 90, 0},  {false, true, 30, 60}};
    for (const auto& c : cases) {
        d.SetZeroConvention(c.oilGas, c.positiveDown);
        EXPECT_NEAR(d.InclinationToRadians(c.typed), c.inclinationDegrees * Deg, 1e-12) << c.typed;
        double shown = 0;
        // Goes the other way, from radians to text and back to a number. The text has 6 decimals,
        // which is why the tolerance is wider than the one above.
        ASSERT_TRUE(qvp::TryParseDouble(d.InclinationText(c.inclinationDegrees * Deg, 6, 15), shown));
        EXPECT_NEAR(shown, c.typed, 1e-6);
    }
}

TEST(DisplaySettings, AxisTitlesCarryTheUnit)
{
    TDisplaySettingsEx d;
    EXPECT_EQ(d.AxisTitle(TDisplaySettings::AxisTVD), "TRUE VERTICAL DEPTH (m)");
    EXPECT_EQ(d.AxisTitle(TDisplaySettings::AxisMD), "MSRD DEPTH (m)");
    d.SetMetric(false);
    EXPECT_EQ(d.AxisTitle(TDisplaySettings::AxisNS), "S(-) / N(+) (ft)");
    EXPECT_EQ(d.AxisTitle(TDisplaySettings::AxisEW), "W(-) / E(+) (ft)");
    EXPECT_EQ(d.AxisTitle(TDisplaySettings::AxisVS), "VERTICAL SECTION (ft)");
    EXPECT_EQ(d.AxisTitle(TDisplaySettings::AxisLR), "L(-) / R(+) (ft)");
    // Codes that aren't an axis give an empty title, and AxisValue gives 0 for the same two.
    EXPECT_EQ(d.AxisTitle(3), "");
    EXPECT_EQ(d.AxisTitle(64), "");
}

TEST(DisplaySettings, LengthConversionsFollowTheUnits)
{
    TDisplaySettingsEx d;
    // Metric lengths must come back unchanged, so this is an exact comparison.
    EXPECT_EQ(d.FromMetres(10), 10);
    d.SetMetric(false);
    EXPECT_DOUBLE_EQ(d.FromMetres(1), 3.2808398950132);
    EXPECT_NEAR(d.ToMetres(328.08398950132), 100, 1e-9);
    EXPECT_EQ(d.LengthUnitText(), "ft");
    EXPECT_EQ(d.TemperatureUnitText(), "F");
}

TEST(DisplaySettings, ResetBringsBackTheDefaults)
{
    TDisplaySettingsEx d;
    d.SetDisplayOptions(4, false, true, false);
    d.SetGraphOptions(false, false, false, false);
    d.SetStationDepth(100);
    // The dialog page and the station depth aren't part of the INI output, yet a reset must clear
    // them too.
    d.SetDialogPage(2);
    d.ResetDefaults();
    EXPECT_TRUE(d.IsMetric());
    EXPECT_TRUE(d.IsOilGasConvention());
    EXPECT_EQ(d.GetPrecision(), 2);
    EXPECT_TRUE(d.GetEqualScaleNSEW());
    EXPECT_FALSE(d.HasStationDepth());
    EXPECT_EQ(d.GetDialogPage(), 0);
}

TEST(Colours, RatioScaleFromRedThroughYellowToGreen)
{
    // The low byte is red, so 0x3700F6 is the red end. Green climbs to 0xD9 over the first half,
    // then red falls from 0xF6 over the second, with the third channel fixed at 0x37. At 7.5 of 10
    // red is half of 246, 123 or 0x7B; at 2.5 green is half of 217, cut to 108 or 0x6C. Values
    // outside the range stick to the ends, a maximum of 0 gives green and NaN gives red.
    struct Case {
        double value, maximum;
        std::uint32_t want;
    } const cases[] = {
        {0, 10, 0x3700F6},   {5, 10, 0x37D9F6},   {10, 10, 0x37D900}, {5, 0, 0x37D900},
        {-3, 10, 0x3700F6},  {20, 10, 0x37D900},  {7.5, 10, 0x37D97B}, {2.5, 10, 0x376CF6},
        {std::nan(""), 10, 0x3700F6},
    };
    for (const auto& c : cases) EXPECT_EQ(RatioColour(c.value, c.maximum), c.want) << c.value << "/" << c.maximum;
}

TEST(Colours, LightenAndDarkenWorkPerChannel)
{
    // Each channel moves the given share of its way to 255, and the fraction is dropped: 127.5
    // becomes 127, or 0x7F.
    EXPECT_EQ(LightenColour(0x000000, 0.5), 0x7F7F7Fu);
    EXPECT_EQ(LightenColour(0x102030, 1.0), 0xFFFFFFu);
    // A share above 1 stops at white.
    EXPECT_EQ(LightenColour(0x102030, 2.0), 0xFFFFFFu);
    EXPECT_EQ(LightenColour(0xFF000000u | 0x102030, 0.0), 0x102030u);  // the fourth byte goes
    // Each channel is multiplied and cut: 255 gives 127, 128 gives 64 and 64 gives 32.
    EXPECT_EQ(DarkenColour(0xFF8040, 0.5), 0x7F4020u);
    // A negative factor ends at black rather than wrapping below zero.
    EXPECT_EQ(DarkenColour(0xFF8040, -1), 0x000000u);
    EXPECT_EQ(DarkenColour(0x000080, 3.0), 0x000080u);  // 384 keeps its low byte
}

TEST(Colours, RatioBandsUseStrictComparisons)
{
    // The two scales run in opposite directions from 1. The upper one still has its base colour
    // 0x262DDE at exactly 1.0 and changes by 1.1, while the lower one reaches that colour only
    // above 1.0.
    struct Case {
        double ratio;
        std::uint32_t upper, lower;
    } const cases[] = {
        {0.5, 0x262DDE, 0x2C6D00}, {0.55, 0x262DDE, 0x2C6D00}, {0.6, 0x262DDE, 0x54A331},
        {0.7, 0x262DDE, 0xB3E4BA}, {1.0, 0x262DDE, 0x4A6AFB},  {1.1, 0x4A6AFB, 0x262DDE},
        {1.2, 0x91AEFC, 0x262DDE}, {1.35, 0xD9E5FE, 0x262DDE}, {1.45, 0xE9F8ED, 0x262DDE},
        {1.55, 0xB3E4BA, 0x262DDE}, {1.65, 0x76C474, 0x262DDE}, {1.7, 0x54A331, 0x262DDE},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UpperRatioColour(c.ratio), c.upper) << c.ratio;
        EXPECT_EQ(LowerRatioColour(c.ratio), c.lower) << c.ratio;
    }
}
