/*
 * Exercises the timer settings from two sides: what they write to and read from an ini file, and
 * how the tick counter decides that a request is due. The file tests go through a temporary ini;
 * the others call Set, then step the counter with AdvanceTick or return it to zero with
 * ResetTicks.
 */
#include <gtest/gtest.h>

#include "core/Settings/TimerSettings.h"
#include "tests/core/Settings/TestIni.h"

TEST(TimerSettings, DefaultsGoToTheIniInOrder)
{
    TTimerSettings timers;
    TTestIni ini;
    timers.WriteIni(ini);
    EXPECT_EQ(ini.Lines(), (TLines{"[Timers]", "AccelTimer=1", "GyroTimer=75", "SystemInfoCount=3000"}));
}

TEST(TimerSettings, SystemInfoCountIsClampedWhenReadOthersTakenAsRead)
{
    struct Case {
        const char* count;
        // Counts outside 600 to 36000 move to the nearer limit, so 10 gives 600. Text that is no
        // number, "zz", falls back to the default 3000 instead.
        std::int32_t want;
    } const cases[] = {{"10", 600}, {"100000", 36000}, {"600", 600}, {"36000", 36000}, {"1200", 1200},
                       {"0", 600},  {"-5", 600},       {"zz", 3000}};
    for (const auto& c : cases) {
        TTestIni ini(std::string("[Timers]\nAccelTimer=-4\nGyroTimer=100000\nSystemInfoCount=") + c.count + "\n");
        TTimerSettings timers;
        timers.ReadIni(ini);
        EXPECT_EQ(timers.GetSystemInfoCount(), c.want) << c.count;
        EXPECT_EQ(timers.GetAccelTimer(), -4);
        EXPECT_EQ(timers.GetGyroTimer(), 100000);
    }
}

TEST(TimerSettings, AccelRequestsFallDueEveryPeriodOnlyWhenEnabled)
{
    TTimerSettings timers;
    // The accel period is ten ticks per unit, so 2 gives 20. The gyro value is turned into
    // milliseconds, so 60 gives 60000.
    timers.Set(2, true, 60, true, true);
    EXPECT_EQ(timers.GetAccelPeriod(), 20);
    EXPECT_EQ(timers.GyroTimerMs(), 60000);
    EXPECT_TRUE(timers.IsContinuous());
    int due = 0;
    for (int tick = 0; tick < 100; ++tick) {
        if (timers.IsAccelDue()) {
            EXPECT_EQ(tick % 20, 0) << tick;
            ++due;
        }
        timers.AdvanceTick();
    }
    // Ticks 0, 20, 40, 60 and 80 are due; tick 0 counts because the counter starts there.
    EXPECT_EQ(due, 5);

    timers.Set(2, false, 60, false, false);
    timers.ResetTicks();
    // Switching off makes the period 0 but keeps the stored value 2. Nothing is due even at tick
    // 0.
    EXPECT_EQ(timers.GetAccelPeriod(), 0);
    EXPECT_EQ(timers.GetAccelTimer(), 2);
    EXPECT_FALSE(timers.IsAccelDue());
}

TEST(TimerSettings, BothAreDueRightAfterAReset)
{
    TTimerSettings timers;
    timers.Set(1, true, 75, false, false);
    timers.AdvanceTick();
    EXPECT_FALSE(timers.IsSystemInfoDue());
    timers.ResetTicks();
    EXPECT_TRUE(timers.IsSystemInfoDue());
    EXPECT_TRUE(timers.IsAccelDue());
}

TEST(TimerSettings, ResetTurnsEveryTimerOff)
{
    TTimerSettings timers;
    timers.Set(5, true, 10, true, true);
    timers.ResetDefaults();
    EXPECT_FALSE(timers.IsAccelEnabled());
    EXPECT_FALSE(timers.IsGyroEnabled());
    EXPECT_FALSE(timers.IsContinuous());
    EXPECT_EQ(timers.GetAccelPeriod(), 0);
    EXPECT_EQ(timers.GetAccelTimer(), 1);
    EXPECT_EQ(timers.GetGyroTimer(), 75);
}

TEST(TimerSettings, HugePeriodsSaturateInsteadOfOverflowing)
{
    TTimerSettings timers;
    // Ten and a thousand times this value both exceed 32 bits, so each result stays at the largest
    // int32.
    timers.Set(2147483647, true, 2147483647, true, false);
    EXPECT_EQ(timers.GetAccelPeriod(), 2147483647);
    EXPECT_EQ(timers.GyroTimerMs(), 2147483647);
}
