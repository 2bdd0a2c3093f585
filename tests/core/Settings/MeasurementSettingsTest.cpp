/*
 * Covers gyro measurement presets, the filter table and the duration formulas. Setting a type from
 * 0 to 9 fills in the bins and flips, these and the filter give a duration in seconds, and the
 * duration is classed to read the type back. A type that was set can therefore read back as
 * another once the filter changes. Setters refuse values out of range and leave the old ones in
 * place.
 */
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "core/Settings/MeasurementSettings.h"
#include "core/Settings/SurveySettings.h"

TEST(MeasurementType, EachTypeWithTheDefaultFilterGivesItsDurationAndReadsBack)
{
    // From type 4 to type 7 only the flips change, and each one adds 34 seconds: 72, 106, 140,
    // 174.
    const std::int32_t seconds[10] = {4, 12, 23, 42, 72, 106, 140, 174, 242, 481};
    TSurveySettings survey;
    TMeasurementSettings& m = survey.GetMeasurementSettings();
    ASSERT_EQ(m.GetFilter(), 8);
    for (int type = 0; type <= 9; ++type) {
        ASSERT_TRUE(survey.SetMeasurementType(type));
        EXPECT_EQ(m.MeasurementSeconds(), seconds[type]) << "type " << type;
        // The free function has to agree with the method when it is handed the same counts and
        // filter.
        EXPECT_EQ(GyroMeasurementSeconds(m.GetBin0Count(), m.GetBin1Count(), m.GetBin2Count(), m.GetFlipCount(), 8),
                  seconds[type]);
        EXPECT_EQ(survey.GetMeasurementType(), type);
    }
}

TEST(MeasurementType, AFasterFilterMakesTypeNineReadBackAsSeven)
{
    TSurveySettings survey;
    ASSERT_TRUE(survey.SetMeasurementType(9));
    ASSERT_TRUE(survey.GetMeasurementSettings().SetFilter(10));
    // Filter 10 samples at 50 per second against 12.5 for filter 8, so the same bins take less
    // time. The resulting 156 seconds lie in the 150 to 209 class, which is type 7.
    EXPECT_EQ(survey.GetMeasurementSettings().MeasurementSeconds(), 156);  // 156.04 truncated
    EXPECT_EQ(survey.GetMeasurementType(), 7);
}

TEST(MeasurementType, RowsApplyPresetBinsAndFlips)
{
    struct Row {
        int type;
        std::uint16_t bin2, optimal, flips;
    } const rows[] = {{0, 0, 0, 0}, {1, 23, 12, 1}, {2, 93, 12, 1}, {3, 93, 12, 2}, {4, 186, 12, 2},
                      {5, 186, 12, 3}, {6, 186, 12, 4}, {7, 186, 12, 5}, {8, 186, 12, 7}, {9, 186, 12, 14}};
    TSurveySettings survey;
    const TMeasurementSettings& m = survey.GetMeasurementSettings();
    for (const Row& r : rows) {
        survey.SetMeasurementType(r.type);
        // Type 0 clears every count, while the other types share 4 in both front bins.
        const std::uint16_t front = r.type == 0 ? 0 : 4;
        EXPECT_EQ(m.GetBin0Count(), front) << r.type;
        EXPECT_EQ(m.GetBin1Count(), front) << r.type;
        EXPECT_EQ(m.GetBin2Count(), r.bin2) << r.type;
        EXPECT_EQ(m.GetOptimalBin(), r.optimal) << r.type;
        EXPECT_EQ(m.GetFlipCount(), r.flips) << r.type;
    }
}

TEST(MeasurementType, OutsideZeroToNineChangesNothing)
{
    TSurveySettings survey;
    survey.SetMeasurementType(3);
    // The refused calls come after a valid one, so the 3 read back proves that no count was
    // touched.
    EXPECT_FALSE(survey.SetMeasurementType(10));
    EXPECT_FALSE(survey.SetMeasurementType(-1));
    EXPECT_EQ(survey.GetMeasurementType(), 3);
}

TEST(MeasurementType, SecondsMapToTypesAtTheClassLimits)
{
    // The pairs sit on both sides of each limit, and the upper limit belongs to the lower type: 13
    // is type 1 and 14 is type 2. Negative seconds count as type 0, and there is no upper end to
    // type 9.
    struct Case {
        std::int32_t seconds;
        int type;
    } const cases[] = {{0, 0}, {4, 0}, {5, 1}, {13, 1}, {14, 2}, {28, 2}, {29, 3}, {45, 3}, {46, 4}, {74, 4},
                       {75, 5}, {109, 5}, {110, 6}, {149, 6}, {150, 7}, {209, 7}, {210, 8}, {359, 8}, {360, 9},
                       {100000, 9}, {-3, 0}};
    for (const auto& c : cases) EXPECT_EQ(MeasurementTypeForSeconds(c.seconds), c.type) << c.seconds;
}

TEST(MeasurementSettings, FilterTableAndToolCodesMapBothWays)
{
    // The three tables share the filter index, which isn't the tool code: index 0 has code 4 and
    // index 1 has code 0.
    const char* codes[] = {"04", "00", "01", "02", "03", "05", "06", "50", "51", "52", "53"};
    const int toolCodes[] = {4, 0, 1, 2, 3, 5, 6, 50, 51, 52, 53};
    const double rates[] = {33.333, 16.6667, 11.1111, 8.333, 4.167, 2.083, 1.39, 6.25, 12.5, 25, 50};
    TMeasurementSettings m;
    for (int i = 0; i <= 10; ++i) {
        ASSERT_TRUE(m.SetFilter(static_cast<std::uint16_t>(i)));
        EXPECT_EQ(m.FilterCodeText(), codes[i]);
        EXPECT_EQ(FilterSampleRate(i), rates[i]);
        EXPECT_EQ(TMeasurementSettings::FilterFromToolCode(toolCodes[i]), i);
    }
    EXPECT_EQ(FilterCodeText(11), "");
    // An unknown index gives a rate of 1.0, not 0, so a division by the rate stays finite.
    EXPECT_EQ(FilterSampleRate(11), 1.0);
    EXPECT_EQ(FilterSampleRate(-1), 1.0);
    // 9999 marks a tool code that no filter has. It is outside the index range, so it can't be
    // taken for one.
    EXPECT_EQ(TMeasurementSettings::FilterFromToolCode(7), 9999);
    EXPECT_FALSE(m.SetFilter(11));
    EXPECT_EQ(m.GetFilter(), 10);
}

TEST(MeasurementSettings, DefaultsAndRefusedSetters)
{
    TMeasurementSettings m;
    EXPECT_EQ(m.GetFlipCount(), 1);
    EXPECT_EQ(m.GetFilter(), 8);
    EXPECT_EQ(m.GetFlipPlane(), 1);
    EXPECT_EQ(m.GetBin2Count(), 0);
    EXPECT_FALSE(m.SetFlipPlane(2));
    EXPECT_TRUE(m.SetFlipPlane(0));
    EXPECT_EQ(m.GetFlipPlane(), 0);
}

TEST(MeasurementSettings, DurationsOfTheFormulas)
{
    EXPECT_EQ(AccelSeconds(12, 8), 9);
    EXPECT_EQ(GyroMeasurementSeconds(0, 0, 0, 0, 8), 4);
    // 4 + 4 + 186 = 194 bins at 12.5 per second take 15.52 seconds.
    EXPECT_DOUBLE_EQ(BinsToSeconds(4, 4, 186, 8), 15.52);
    EXPECT_DOUBLE_EQ(SamplesToSeconds(25, 9), 1.0);
    // The largest fields with the slowest rate do not overflow the seconds.
    EXPECT_EQ(GyroMeasurementSeconds(65535, 65535, 65535, 65535, 6), std::numeric_limits<std::int32_t>::max());
}

TEST(MeasurementSettings, IntegerTextsOutsideTheSixteenBitFieldAreRefusedNotWrapped)
{
    TMeasurementSettings m;
    ASSERT_TRUE(m.SetBinCounts(1, 2, 3, 4));
    // Some of these would turn into plausible counts if cut short: 65540 to 4 in 16 bits, and
    // 4294967297 to 1 in 32.
    const char* bad[] = {"65536", "65540", "-1", "4294967297", "1.5", "", "x", "99999999999999999999"};
    for (const char* text : bad) {
        EXPECT_FALSE(m.SetBinCountsText("5", "5", text, "5")) << text;
        EXPECT_FALSE(m.SetFlipCountText(text)) << text;
    }
    // The first text was a valid "5" in each call, but the count is still 1, so one bad text stops
    // all four from being stored.
    EXPECT_EQ(m.GetBin0Count(), 1);
    EXPECT_EQ(m.GetBin2Count(), 3);
    EXPECT_EQ(m.GetFlipCount(), 1);

    // 65535 is the largest count that fits, and blanks around a number are accepted.
    EXPECT_TRUE(m.SetBinCountsText(" 65535", "0", "186", "12 "));
    EXPECT_EQ(m.GetBin0Count(), 65535);
    EXPECT_EQ(m.GetOptimalBin(), 12);
    EXPECT_TRUE(m.SetFlipCountText("14"));
    EXPECT_EQ(m.GetFlipCount(), 14);
}
