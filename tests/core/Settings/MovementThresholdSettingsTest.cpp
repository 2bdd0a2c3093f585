/*
 * Tests the eight movement thresholds, which are held as integer tool units and shown or typed in
 * engineering units. Typed text is scaled, rounded and raised to a minimum before it is stored,
 * and the text methods divide by the same kind of scale to show it. All eight are set and read as
 * one group, both so that bad input changes nothing and so that another thread never sees a mix of
 * two writes. The INI key order differs from the order of the values in that group.
 */
#include <atomic>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "core/Settings/MovementThresholdSettings.h"
#include "platform/Regional.h"
#include "tests/core/Settings/SeparatorText.h"
#include "tests/core/Settings/TestIni.h"

namespace {

using T = TMovementThresholdSettings;

}  // namespace

TEST(MovementThresholds, DefaultsGoToTheIniInTheFileKeyOrder)
{
    T thresholds;
    TTestIni ini;
    thresholds.WriteIni(ini);
    EXPECT_EQ(ini.Lines(),
              (TLines{"[MovementDetect]", "ZAccelMean=83886", "XYAccelMean=83886", "ZAccelVariance=83886",
                      "XYAccelVariance=83886", "ZGyroMean=67110", "ZHGyroMean=5593", "ZGyroVariance=33554",
                      "ZHGyroVariance=2796"}));

    // Starts from values unlike the defaults, so a field that the read missed would keep its small
    // number.
    T other;
    other.SetAll(1, 2, 3, 4, 5, 6, 7, 8);
    other.ReadIni(ini);
    EXPECT_EQ(other.GetAll(), (T::TValues{83886, 83886, 67110, 5593, 83886, 83886, 33554, 2796}));
}

TEST(MovementThresholds, ReadingTheIniGivesEachKeyToItsOwnField)
{
    // The numbers follow the order of the group, not of the file, so two swapped keys would show
    // up in the comparison below. The section name is in lower case to show that case is ignored.
    TTestIni ini("[movementdetect]\n"
                 "ZAccelMean=1\nXYAccelMean=2\nZAccelVariance=5\nXYAccelVariance=6\n"
                 "ZGyroMean=3\nZHGyroMean=4\nZGyroVariance=7\nZHGyroVariance=8\n");
    T thresholds;
    thresholds.ReadIni(ini);
    EXPECT_EQ(thresholds.GetAll(), (T::TValues{1, 2, 3, 4, 5, 6, 7, 8}));

    // A missing or garbled key keeps what the object held.
    TTestIni partial("[MovementDetect]\nZGyroMean=abc\nZHGyroVariance=12\n");
    T fresh;
    fresh.ReadIni(partial);
    EXPECT_EQ(fresh.GetAll(), (T::TValues{83886, 83886, 67110, 5593, 83886, 83886, 33554, 12}));
}

class ThresholdTexts : public ::testing::TestWithParam<char> {};

TEST_P(ThresholdTexts, DefaultsShowInEngineeringUnitsAndTypeBackTheSame)
{
    // Shown values are tool units divided by the scale of their kind: 83886 / 3355443.2 gives
    // 0.025. The Z and ZH gyro values have different scales, which is why 67110 and 5593 both show
    // as 1.000.
    const char sep = GetParam();
    qvp::TDecimalSeparatorOverride guard(sep);
    T thresholds;
    const std::string shown[] = {thresholds.ZAccelMeanText(),     thresholds.XYAccelMeanText(),
                                 thresholds.ZGyroMeanText(),      thresholds.ZHGyroMeanText(),
                                 thresholds.ZAccelVarianceText(), thresholds.XYAccelVarianceText(),
                                 thresholds.ZGyroVarianceText(),  thresholds.ZHGyroVarianceText()};
    const char* want[] = {"0.025", "0.025", "1.000", "1.000", "0.025", "0.025", "0.500", "0.500"};
    for (int i = 0; i < T::ThresholdCount; ++i) EXPECT_EQ(shown[i], Sep(want[i], sep)) << i;

    // The shown texts typed back give the defaults again.
    ASSERT_TRUE(thresholds.SetFromText(shown[0], shown[1], shown[2], shown[3], shown[4], shown[5], shown[6],
                                       shown[7]));
    EXPECT_EQ(thresholds.GetZAccelMean(), 83886);
    EXPECT_EQ(thresholds.GetZHGyroMean(), 5592);  // 1.000 x 5592.4053, the one default that is not a typed value
    EXPECT_EQ(thresholds.GetZGyroVariance(), 33554);
}

INSTANTIATE_TEST_SUITE_P(Separators, ThresholdTexts, ::testing::Values('.', ','));

TEST(MovementThresholds, ConversionRoundsHalfToEvenAppliesMinimumsAndKeepsZero)
{
    // The product is rounded first and compared with the minimum afterwards, so -0.025 also ends
    // at 1. Values very close to zero count as zero and skip the minimum: 0.000009 would scale to
    // about 30, yet it gives 0 and not 1000.
    struct Case {
        double value, scale;
        std::int32_t minimum;
        // Empty when the result doesn't fit in 32 bits. 640 x 3355443.2 is 2147483648, one more
        // than the largest value.
        std::optional<std::int32_t> want;
    } const cases[] = {
        {2.5, 1.0, 1, 2},
        {3.5, 1.0, 1, 4},
        {-2.5, 1.0, -10, -2},
        {1.25, 2.0, 1, 2},     // 2.5 exactly
        {0.75, 2.0, 1, 2},     // 1.5 exactly
        {0.5, 1.0, 1, 1},      // 0 after rounding, raised to the minimum
        {0.0, 1.0, 1000, 0},   // zero stays zero
        {0.000009, AccelThresholdScale, 1000, 0},
        {-0.000009, AccelThresholdScale, 1, 0},
        {0.0001, AccelThresholdScale, 1000, 1000},  // 335.5 raised to 1000
        {0.025, AccelThresholdScale, 1, 83886},
        {0.5, GyroThresholdScale, 1000, 33554},
        {-0.025, AccelThresholdScale, 1, 1},
        {1e10, AccelThresholdScale, 1, std::nullopt},
        {640.0, AccelThresholdScale, 1, std::nullopt},  // 2147483648 does not fit
    };
    for (const auto& c : cases)
        EXPECT_EQ(T::ToToolUnits(c.value, c.scale, c.minimum), c.want) << c.value << " x " << c.scale;
}

TEST(MovementThresholds, TextsOfZeroAndTinyVariances)
{
    T thresholds;
    ASSERT_TRUE(thresholds.SetFromText("0.025", "0.025", "1", "1", "0", "0.0001", "0.5", "0.5"));
    EXPECT_EQ(thresholds.GetZAccelVariance(), 0);
    // 0.0001 scales to about 336 and is raised to the variance minimum of 1000. That is still only
    // 0.0003 in engineering units, so it shows as 0.000.
    EXPECT_EQ(thresholds.GetXYAccelVariance(), 1000);
    EXPECT_EQ(thresholds.XYAccelVarianceText(), "0.000");
    EXPECT_EQ(thresholds.GetZGyroMean(), 67109);
}

TEST(MovementThresholds, OneBadTextStoresNothing)
{
    T thresholds;
    const T::TValues before = thresholds.GetAll();
    // The bad text is sixth, then last, then a first one too large to fit. The valid texts around
    // it must not be stored either, so all eight have to be converted before any is kept.
    EXPECT_FALSE(thresholds.SetFromText("0.1", "0.1", "1", "1", "0.1", "x", "0.5", "0.5"));
    EXPECT_FALSE(thresholds.SetFromText("0.1", "0.1", "1", "1", "0.1", "0.1", "0.5", ""));
    EXPECT_FALSE(thresholds.SetFromText("1e10", "0.1", "1", "1", "0.1", "0.1", "0.5", "0.5"));
    EXPECT_EQ(thresholds.GetAll(), before);
}

TEST(MovementThresholds, ResetRestoresTheDefaults)
{
    T thresholds;
    thresholds.SetAll(1, 2, 3, 4, 5, 6, 7, 8);
    thresholds.ResetDefaults();
    EXPECT_EQ(thresholds.GetAll(), (T::TValues{83886, 83886, 67110, 5593, 83886, 83886, 33554, 2796}));
}

TEST(MovementThresholds, ReadersSeeAllEightFromOneWrite)
{
    T thresholds;
    // The defaults differ from field to field, so a read before the writer's first pass would look
    // torn without this.
    thresholds.SetAll(0, 0, 0, 0, 0, 0, 0, 0);
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        // One number goes into all eight fields, so any difference within a single read means that
        // it mixed two writes.
        for (std::int32_t i = 0; !stop; ++i) thresholds.SetAll(i, i, i, i, i, i, i, i);
    });
    for (int n = 0; n < 20000; ++n) {
        const T::TValues v = thresholds.GetAll();
        bool same = true;
        for (std::int32_t x : v) same = same && x == v[0];
        ASSERT_TRUE(same) << "torn read at " << n;
    }
    // The writer loops until it sees this, so it must come before the join.
    stop = true;
    writer.join();
}

TEST(MovementThresholds, NegativeStoredValuesShowAsUnsigned)
{
    T thresholds;
    thresholds.SetAll(-1, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(thresholds.ZAccelMeanText(), "1280.000");  // 4294967295 / 3355443.2
}
