/*
 * Checks the data of one survey station (depth, course length, time, UTC offset, number and index)
 * through its texts, its JSON form and its equality, together with the local time offset and the
 * change tracker. A special depth value stands for "not set" and is written to JSON like any
 * other. Tests that depend on the time zone hold a TTimeZone guard for their scope, since new
 * measured stations and the offset functions read the process's zone.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "core/Stations/BaseStation.h"
#include "core/Stations/DataChangeTracker.h"
#include "core/Stations/LocalTimeOffset.h"
#include "core/common/JsonHelper.h"
#include "platform/Regional.h"

namespace {

// Sets TZ for the lifetime of the guard.
class TTimeZone {
public:
    explicit TTimeZone(const char* zone)
    {
        // The old value is copied into a string first, because the setenv below may invalidate the
        // pointer getenv returned.
        if (const char* old = std::getenv("TZ")) previous_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TTimeZone()
    {
        // A TZ that was absent before is removed again, since an empty TZ does not mean the same
        // as none. The tzset below makes the C library take up the restored zone.
        if (previous_) setenv("TZ", previous_->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> previous_;
};

// Builds a UTC instant with timegm, which ignores TZ, so the result is the same under each zone
// guard. The tm fields count years from 1900 and months from 0.
std::time_t UtcInstant(int year, int month, int day, int hour)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    return timegm(&t);
}

}  // namespace

TEST(BaseStation, DepthWithinAMillionthOfTheMarkerCountsAsNotSet)
{
    struct Case {
        double depth;
        bool set;
    };
    // 3535.5352991 is 0.0000009 below the marker and still means not set, while 3535.535298 is
    // 0.000002 below and is a real depth. Zero is a real depth too.
    const Case cases[] = {
        {3535.5353, false}, {3535.5353000009, false}, {3535.5352991, false},
        {3535.5354, true},  {3535.535298, true},      {0.0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        TBaseStation s;
        s.SetDepthAndCourseLength(c.depth, c.depth);
        EXPECT_EQ(s.IsDepthSet(), c.set);
        // A depth that is not set reads as 0.0, so only IsDepthSet tells it from a true zero.
        EXPECT_DOUBLE_EQ(s.GetDepth(), c.set ? c.depth : 0.0);
        EXPECT_EQ(s.GetDepthText(2, true, true).empty(), !c.set);
        EXPECT_EQ(s.GetCourseLengthText(2, true, false).empty(), !c.set);
    }
}

TEST(BaseStation, DepthTextsUseTheUnitAndDecimals)
{
    qvp::TDecimalSeparatorOverride dot('.');
    TBaseStation s;
    s.SetDepthAndCourseLength(1234.5, 10);
    EXPECT_EQ(s.GetDepthText(2, true, true), "1234.50 m");
    // Feet are metres divided by 0.3048: 1234.5 gives 4050.197.
    EXPECT_EQ(s.GetDepthText(3, false, false), "4050.197");
    EXPECT_EQ(s.GetCourseLengthText(1, false, true), "32.8 ft");
}

TEST(BaseStation, NewMeasuredStationWritesTheMarkerAsTextsInOrder)
{
    TBaseStation s(7, 3, 1700000000);
    // Fixes the offset the constructor took from the computer, so the expected text does not
    // depend on where the test runs.
    s.SetTimeOffset(-3600);
    TJson o = TJson::object();
    s.WriteJson(o);
    EXPECT_EQ(JsonValueText(o), R"({"Depth":"3535.5353","Course Length":"3535.5353","Timestamp":"1700000000",)"
                                R"("Time Offset":"-3600","Index":"7","Station Number":"3"})");
}

TEST(BaseStation, NewMeasuredStationTakesTheComputersUtcOffset)
{
    // Must come before the station, whose constructor reads the zone.
    TTimeZone zone("Europe/Berlin");
    TBaseStation s(1, 1, 1);
    EXPECT_EQ(s.GetTimeOffset(), GetLocalTimeOffset());
}

TEST(BaseStation, ReadingTakesNumberAndIndexFromTheCallerAndTruncatesTimes)
{
    const TJson o = TJson::parse(R"({"Course Length":"12.5","Timestamp":"1700000000.9","Time Offset":"-7200.7",
                                     "Index":"99","Station Number":"42"})");
    // The arguments win over the stored "Index" 99 and "Station Number" 42. Times drop their
    // fraction toward zero, so -7200.7 becomes -7200.
    const TBaseStation s(o, 5, 6u);
    EXPECT_TRUE(s.IsDepthSet());  // a missing depth reads 0, not "not set"
    EXPECT_EQ(s.GetDepth(), 0.0);
    EXPECT_EQ(s.GetCourseLength(), 12.5);
    EXPECT_EQ(s.GetTimestamp(), 1700000000);
    EXPECT_EQ(s.GetTimeOffset(), -7200);
    EXPECT_EQ(s.GetStationNumber(), 5);
    EXPECT_EQ(s.GetIndex(), 6u);
}

TEST(BaseStation, HugeStoredTimestampIsClampedNotUndefined)
{
    const TJson o = TJson::parse(R"({"Timestamp":"1e300","Time Offset":"-1e300"})");
    const TBaseStation s(o, 0, 0u);
    EXPECT_EQ(s.GetTimestamp(), INT32_MAX);
    EXPECT_EQ(s.GetTimeOffset(), INT32_MIN);
}

TEST(BaseStation, WrittenAndReadBackIsEqual)
{
    TBaseStation s(12, 4, 1600000000);
    s.SetDepthAndCourseLength(1234.56789012345, 30.125);
    s.SetTimeOffset(18000);
    TJson o = TJson::object();
    s.WriteJson(o);
    const TBaseStation back(o, 4, 12u);
    EXPECT_TRUE(back == s);
}

TEST(BaseStation, EqualityToleratesTenMicrometres)
{
    TBaseStation a(1, 2, 3), b(1, 2, 3);
    b.SetTimeOffset(a.GetTimeOffset());
    a.SetDepthAndCourseLength(100.0, 10.0);
    b.SetDepthAndCourseLength(100.000009, 10.0);
    EXPECT_TRUE(a == b);
    // 20 micrometres apart is beyond the tolerance, where the 9 above were not. The depth then
    // goes back to 100, so the last check fails on the station number alone.
    b.SetDepth(100.00002);
    EXPECT_FALSE(a == b);
    b.SetDepth(100.0);
    b.SetStationNumber(3);
    EXPECT_FALSE(a == b);
}

TEST(BaseStation, DateTimeTextIsLocalWallClockOfTheRecordingComputer)
{
    TBaseStation s;
    s.SetTimestamp(20000);
    // 20000 seconds is still the first day of 1970, and such an early time gives an empty text.
    EXPECT_EQ(s.GetDateTimeText("%d/%m/%Y"), "");
    s.SetTimestamp(static_cast<std::int32_t>(UtcInstant(2021, 3, 14, 0)));
    // The offset is UTC minus local, so -7200 puts the wall clock two hours ahead and midnight UTC
    // shows as 02:00:00.
    s.SetTimeOffset(-7200);
    EXPECT_EQ(s.GetDateTimeText("%d/%m/%Y"), "14/03/2021 02:00:00");
    // Longer formats are cut to 24 characters.
    EXPECT_EQ(s.GetDateTimeText("%A %d %B %Y"), std::string("Sunday 14 March 2021 02:00:00").substr(0, 24));
}

TEST(LocalTimeOffset, IsUtcMinusLocalWithDaylightSaving)
{
    {
        TTimeZone zone("Europe/Berlin");
        // Berlin is one hour ahead of UTC in winter and two in summer, hence negative values; New
        // York, behind UTC, gives positive ones.
        EXPECT_EQ(GetLocalTimeOffsetAt(UtcInstant(2023, 1, 15, 12)), -3600);
        EXPECT_EQ(GetLocalTimeOffsetAt(UtcInstant(2023, 7, 15, 12)), -7200);
    }
    {
        TTimeZone zone("America/New_York");
        EXPECT_EQ(GetLocalTimeOffsetAt(UtcInstant(2023, 1, 15, 12)), 18000);
        EXPECT_EQ(GetLocalTimeOffsetAt(UtcInstant(2023, 7, 15, 12)), 14400);
    }
    {
        TTimeZone zone("UTC");
        EXPECT_EQ(GetLocalTimeOffset(), 0);
        EXPECT_EQ(GetLocalTimeOffsetText(), "0");
    }
}

TEST(DataChangeTracker, ChangedSinceIsStrictlyLater)
{
    TDataChangeTracker t;
    // An untouched tracker answers as if its last change were at time 1, yet reports itself
    // unchanged.
    EXPECT_TRUE(t.ChangedSince(0));
    EXPECT_FALSE(t.ChangedSince(1));
    EXPECT_FALSE(t.IsChanged());
    t.MarkChanged();
    const std::int32_t at = t.GetLastChangeTime();
    EXPECT_GT(at, 1);
    EXPECT_TRUE(t.IsChanged());
    EXPECT_FALSE(t.ChangedSince(at));
    EXPECT_TRUE(t.ChangedSince(at - 1));
}
