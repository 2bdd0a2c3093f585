/*
 * Checks the replaceable clock that the rest of the program reads through Clock(), and the
 * conversions between Unix time and day-count dates. A manual clock moves its ticks and its
 * calendar together, by sleeping or advancing, without real waiting. A scaled steady clock does
 * wait, but for a fraction of the time asked. An override lasts for its scope, so the clock it
 * points to must outlive it.
 */
#include <chrono>

#include <gtest/gtest.h>

#include "platform/Clock.h"

TEST(Clock, ManualClockMovesOnlyWhenToldOrSleptOn)
{
    qvp::TManualClock manual(5000);
    qvp::TClockOverride use(manual);
    EXPECT_EQ(qvp::Clock().TickMs(), 5000u);
    qvp::Clock().SleepMs(20000);
    EXPECT_EQ(qvp::Clock().TickMs(), 25000u);
    manual.Advance(5);
    EXPECT_EQ(qvp::Clock().TickMs(), 25005u);
}

TEST(Clock, OverrideIsUndoneAtScopeEnd)
{
    qvp::TManualClock manual(7);
    {
        qvp::TClockOverride use(manual);
        EXPECT_EQ(&qvp::Clock(), &manual);
    }
    // The cast compares both addresses as the interface type that Clock() returns.
    EXPECT_EQ(&qvp::Clock(), static_cast<qvp::IClock*>(&qvp::SteadyClock()));
}

TEST(Clock, ScaledSteadyClockRunsLongWaitsQuicklyAndNeverGoesBack)
{
    qvp::TSteadyClock clock;
    const auto before = clock.TickMs();
    clock.SetScale(0.0005);  // 20 s of clock time in 10 ms
    clock.SleepMs(20000);
    const auto after = clock.TickMs();
    EXPECT_GE(after, before + 20000);
    // Going back to normal speed must keep the time gained while scaled, or the reading would drop
    // by almost 20 seconds.
    clock.SetScale(1.0);
    EXPECT_GE(clock.TickMs(), after);
}

TEST(Clock, CalendarSecondsFollowTheClockTheyAreReadFrom)
{
    qvp::TManualClock manual(5000);
    qvp::TClockOverride use(manual);
    const std::int64_t wall = std::chrono::duration_cast<std::chrono::seconds>(
                                  std::chrono::system_clock::now().time_since_epoch()).count();
    EXPECT_NEAR(static_cast<double>(qvp::UnixNow()), static_cast<double>(wall), 2.0) << "starts at the wall time";

    manual.SetUnixSeconds(1700000000);
    EXPECT_EQ(qvp::UnixNow(), 1700000000);
    // 25999 ms is one short of 26 seconds, so the calendar shows 25 until the next millisecond is
    // added.
    qvp::Clock().SleepMs(25999);
    EXPECT_EQ(qvp::UnixNow(), 1700000025) << "whole seconds, rounded down";
    manual.Advance(1);
    EXPECT_EQ(manual.UnixSeconds(), 1700000026);
    EXPECT_EQ(manual.UnixMilliseconds(), 1700000026000);

    qvp::TSteadyClock steady;
    const std::int64_t before = steady.UnixSeconds();
    steady.SetScale(0.0005);
    steady.SleepMs(30000);
    EXPECT_GE(steady.UnixSeconds(), before + 30) << "a scaled clock moves the calendar as fast as its waits";
}

#include "platform/DateTime.h"

TEST(DateTime, DaysSince1899AndUnixSecondsAgree)
{
    // Day 25569 is the start of 1970, and the fraction is the time of day: .5 is 43200 seconds,
    // .75 is 18:00.
    EXPECT_DOUBLE_EQ(qvp::DateTimeFromUnix(0), 25569.0);
    EXPECT_DOUBLE_EQ(qvp::UnixFromDateTime(25569.5), 43200.0);
    EXPECT_EQ(qvp::DateTimeText(46005.75), "2025-12-14 18:00:00");
    const double now = qvp::NowDateTime();
    const auto back = qvp::DateTimeFromTimePoint(qvp::TimePointFromDateTime(now));
    // The tolerance is in days: 1e-9 of a day is about 86 microseconds.
    EXPECT_NEAR(back, now, 1e-9);
}
