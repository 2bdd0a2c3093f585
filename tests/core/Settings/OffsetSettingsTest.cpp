/*
 * Tests offsets that are built from measured samples or typed text and then applied. Samples and
 * typed values are only candidates until an apply call puts them in force, except for text given
 * to the settings object, which is applied at once. A value that isn't set is kept apart from
 * zero: it shows as "Not Set" but counts as 0 in use. Angles are held and stored in JSON as
 * radians, while the texts shown and typed are in degrees.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "core/Settings/OffsetSettings.h"
#include "platform/Regional.h"
#include "tests/support/TestAngles.h"

namespace {
}

TEST(OffsetValue, AveragesOnlyTheSamplesThatAreSet)
{
    TOffsetValue value;
    value.SetSample(1, 10 * Deg);
    value.SetSample(3, 20 * Deg);
    // The sum is divided by the two samples that are set, not by the number of slots: (10 + 20) /
    // 2 = 15.
    EXPECT_NEAR(value.GetAverage(), 15 * Deg, 1e-12);
    value.ApplyAverage();
    EXPECT_EQ(value.OffsetText(), "15.00");
}

TEST(OffsetValue, WithoutSamplesTheOffsetStaysNotSetAndAppliesZero)
{
    TOffsetValue value;
    EXPECT_EQ(value.AverageText(), "Not Set");
    value.ApplyAverage();
    value.ApplyToolFaceAverage();
    // The applied value keeps its marker, while GetOffset turns it into 0 so that a caller can add
    // it without a check.
    EXPECT_FALSE(TOffsetValue::IsSet(value.GetAppliedValue()));
    EXPECT_EQ(value.GetOffset(), 0.0);
    EXPECT_EQ(value.OffsetText(), "Not Set");
}

TEST(OffsetValue, AMeanOfNoSamplesLeavesTheOffsetInForce)
{
    // Both ways of averaging must leave the typed 4 degrees in force when there is nothing to
    // average.
    for (const bool toolFace : {false, true}) {
        SCOPED_TRACE(toolFace);
        TOffsetValue value;
        value.SetTypedValue(4 * Deg);
        value.ApplyTypedValue();
        if (toolFace) value.ApplyToolFaceAverage();
        else value.ApplyAverage();
        EXPECT_NEAR(value.GetOffset(), 4 * Deg, 1e-12);
        EXPECT_EQ(value.OffsetText(), "4.00");
    }
}

// Samples 1 to 4 are the tool faces read at UP, DOWN, RIGHT and LEFT
// (0, 180, 90 and 270 degrees); 9999 leaves a sample unset.
TEST(OffsetValue, TheToolFaceOffsetIsTheCircularMeanOfTheReadingsLessTheirPositions)
{
    constexpr double U = TOffsetValue::NotSet;
    struct TCase {
        double up, down, right, left;  // degrees
        const char* offset;
    };
    // Each reading has its own position taken off before the mean. In the scattered row 5, 3, 1
    // and -1 average to 2. In the wrap row the first difference is 357 and the others are -3, so a
    // plain mean would give 87; the circular mean gives -3.
    const TCase cases[] = {
        {7.5, 187.5, 97.5, 277.5, "7.50"},
        {357.0, 177.0, 87.0, 267.0, "-3.00"},   // across the wrap at 360
        {357.0, 177.0, U, U, "-3.00"},          // UP and DOWN only
        {U, U, 92.0, U, "2.00"},                // one reading
        {5.0, 183.0, 91.0, 269.0, "2.00"},      // scattered readings
        {180.0, U, U, U, "180.00"},             // the far end stays positive
        {U, U, U, U, "Not Set"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.offset);
        TOffsetValue value;
        const double degrees[4] = {c.up, c.down, c.right, c.left};
        // Sample numbers start at 1, and unset entries are skipped so that their slots stay empty.
        for (int i = 0; i < 4; ++i)
            if (degrees[i] != U) value.SetSample(i + 1, degrees[i] * Deg);
        EXPECT_EQ(value.ToolFaceAverageText(), c.offset);
        value.ApplyToolFaceAverage();
        EXPECT_EQ(value.OffsetText(), c.offset);
    }
}

TEST(OffsetSettings, TypedTextIsAppliedAtOnceAndGarbageIsIgnored)
{
    TOffsetSettings offsets;
    EXPECT_TRUE(offsets.SetToolFaceOffsetText("-1.5"));
    EXPECT_EQ(offsets.GetToolFace().OffsetText(), "-1.50");
    EXPECT_FALSE(offsets.SetToolFaceOffsetText("abc"));
    // The refused text leaves the earlier offset applied.
    EXPECT_EQ(offsets.GetToolFace().OffsetText(), "-1.50");
    EXPECT_NEAR(offsets.GetToolFace().GetOffset(), -1.5 * Deg, 1e-12);
}

TEST(OffsetSettings, UnsetOffsetsAreWrittenAsZeroStrings)
{
    TOffsetSettings offsets;
    TJson object = TJson::object();
    offsets.WriteJson(object);
    // The values are strings, and an unset offset is stored as "0", so the difference between
    // unset and zero isn't kept in the file.
    EXPECT_EQ(object.dump(), R"({"ToolFaceOffset":"0","InclinationOffset":"0","AzimuthOffset":"0"})");
}

TEST(OffsetSettings, JsonRoundTripUnderEitherSeparator)
{
    for (char separator : {'.', ','}) {
        qvp::TDecimalSeparatorOverride use(separator);
        TOffsetSettings written;
        // Typed text uses the separator in force. The inclination below is typed with a dot in
        // both rounds, so a dot is accepted under a comma too.
        written.SetAzimuthOffsetText(separator == ',' ? "2,5" : "2.5");
        written.SetInclinationOffsetText("-0.25");
        TJson object = TJson::object();
        written.WriteJson(object);
        TOffsetSettings read;
        read.ReadJson(&object);
        EXPECT_EQ(read.GetAzimuth().OffsetText(), written.GetAzimuth().OffsetText()) << separator;
        EXPECT_NEAR(read.GetInclination().GetOffset(), -0.25 * Deg, 1e-12);
        // A missing pair applies 0, which counts as set.
        EXPECT_EQ(read.GetToolFace().OffsetText(), "0" + std::string(1, separator) + "00");
    }
}

TEST(OffsetSettings, CommaTextFromAnotherComputerIsRead)
{
    qvp::TDecimalSeparatorOverride use('.');
    // The stored number is in radians: 0.0349 is 1.9996 degrees, shown as 2.00. Its comma has to
    // be understood although the separator here is a dot.
    TJson object = TJson::parse(R"({"AzimuthOffset":"0,0349"})");
    TOffsetSettings offsets;
    offsets.ReadJson(&object);
    EXPECT_EQ(offsets.GetAzimuth().OffsetText(), "2.00");
}
