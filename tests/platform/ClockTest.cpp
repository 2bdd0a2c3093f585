/*
 * Exercises a manual clock, which moves only through its own calls, and a steady clock whose scale
 * sets how much real time a unit of clock time takes. An override makes qvp::Clock() return the
 * manual clock until its scope ends, and wakeups supply descriptors that polls can wait on. Polls
 * are checked both for ending by a descriptor and for running out of clock time, once while
 * another thread changes the scale. The last test converts between day numbers, Unix seconds and
 * text.
 */
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "platform/Wakeup.h"
#include "tests/support/WaitUntil.h"

TEST(Clock, ManualClockMovesOnlyWhenToldOrSleptOn)
{
    qvp::TManualClock manual(5000);
    qvp::TClockOverride use(manual);
    EXPECT_EQ(qvp::Clock().TickMs(), 5000u);
    // The sleep itself moves the clock: 5000 + 20000 = 25000.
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
    // The new scale may apply only from here on. Applied to the whole past, it would shrink the 20
    // s just slept to about 10 ms and turn the clock back.
    clock.SetScale(1.0);
    EXPECT_GE(clock.TickMs(), after);
}

// Microsecond ticks: the millisecond ticks times 1000 (rounded down to them),
// moving in steps under a millisecond on the steady clock, at any scale.
TEST(Clock, MicrosecondTicksAgreeWithMillisecondTicks)
{
    qvp::TManualClock manual(1234);
    EXPECT_EQ(manual.TickUs(), 1'234'000u);

    qvp::TSteadyClock steady;
    for (const double scale : {1.0, 0.25, 3.0}) {
        steady.SetScale(scale);
        // The microsecond read lies between two millisecond reads, so the comparisons hold even
        // when time passes between the calls.
        const std::uint64_t ms = steady.TickMs();
        const std::uint64_t us = steady.TickUs();
        EXPECT_LE(ms, us / 1000) << scale;
        EXPECT_LE(us / 1000, steady.TickMs()) << scale;
        // The smallest of many steps: a step that spans a preemption of this
        // thread on a busy machine says nothing of the clock's resolution.
        std::uint64_t smallest = UINT64_MAX;
        std::uint64_t last = us;
        // Each round spins until the tick changes, so no step is zero. Millisecond ticks merely
        // multiplied by 1000 would step by at least 1000 and fail the check below.
        for (int i = 0; i < 200; ++i) {
            std::uint64_t next = last;
            while (next == last) next = steady.TickUs();
            smallest = std::min(smallest, next - last);
            last = next;
        }
        EXPECT_LT(smallest, 1000u) << scale;
    }
}

TEST(Clock, CalendarSecondsFollowTheClockTheyAreReadFrom)
{
    qvp::TManualClock manual(5000);
    qvp::TClockOverride use(manual);
    const std::int64_t wall = std::chrono::duration_cast<std::chrono::seconds>(
                                  std::chrono::system_clock::now().time_since_epoch()).count();
    // The two seconds allow for a second boundary passed between the two reads.
    EXPECT_NEAR(static_cast<double>(qvp::UnixNow()), static_cast<double>(wall), 2.0) << "starts at the wall time";

    manual.SetUnixSeconds(1700000000);
    EXPECT_EQ(qvp::UnixNow(), 1700000000);
    // 25.999 s past the set time still reads as 25; the one millisecond added below completes the
    // 26th second.
    qvp::Clock().SleepMs(25999);
    EXPECT_EQ(qvp::UnixNow(), 1700000025) << "whole seconds, rounded down";
    manual.Advance(1);
    EXPECT_EQ(manual.UnixSeconds(), 1700000026);
    EXPECT_EQ(manual.UnixMilliseconds(), 1700000026000);

    qvp::TSteadyClock steady;
    const std::int64_t before = steady.UnixSeconds();
    steady.SetScale(0.0005);
    // 30 s on the clock at this scale is 15 ms of real waiting.
    steady.SleepMs(30000);
    EXPECT_GE(steady.UnixSeconds(), before + 30) << "a scaled clock moves the calendar as fast as its waits";
}

namespace {

// Whether the thread `tid` of this process is asleep in the kernel.
bool IsAsleep(pid_t tid)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The thread's name stands in parentheses and may itself hold spaces or a ')', so the last one
    // is sought. The state letter follows after one space, as in "12 (name) S". An unreadable file
    // leaves the line empty and gives false.
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'S';
}

}  // namespace

TEST(Clock, PollSleepsUntilADescriptorIsReadyAndSaysWhich)
{
    qvp::TSteadyClock clock;
    qvp::TWakeup idle, raised;
    // The signal may come before the poll or during it; the result is the same, as the wakeup
    // stays raised until it is cleared.
    std::thread raiser([&] { raised.Signal(); });
    pollfd watched[2] = {{idle.Descriptor(), POLLIN, 0}, {raised.Descriptor(), POLLIN, 0}};
    EXPECT_EQ(clock.Poll(watched, 2, qvp::IClock::Forever), 1);
    raiser.join();
    EXPECT_EQ(watched[0].revents, 0);
    EXPECT_TRUE(watched[1].revents & POLLIN);
    EXPECT_TRUE(raised.Clear());
    // Clear tells whether the wakeup was raised and lowers it, so a second call finds nothing.
    EXPECT_FALSE(raised.Clear());
}

TEST(Clock, PollsOnAScaledClockEndAfterTheirTimeOnThatClock)
{
    qvp::TSteadyClock clock;
    clock.SetScale(0.0005);  // 20 s of clock time in 10 ms
    qvp::TWakeup never;
    pollfd watched{never.Descriptor(), POLLIN, 0};
    const auto before = clock.TickMs();
    EXPECT_EQ(clock.Poll(&watched, 1, 20000), 0);
    EXPECT_GE(clock.TickMs(), before + 20000);
}

TEST(Clock, ANewScaleWakesAPollThatWaitsOnTheOldOne)
{
    qvp::TSteadyClock clock;
    qvp::TWakeup escape;  // ends the poll should the new scale not reach it
    std::atomic<pid_t> tid{0};
    std::atomic<bool> done{false};
    std::atomic<int> result{-1};
    std::thread waiter([&] {
        // The kernel's thread id is needed here, since that is what names the folder under
        // /proc/self/task.
        tid = static_cast<pid_t>(::syscall(SYS_gettid));
        pollfd watched{escape.Descriptor(), POLLIN, 0};
        result = clock.Poll(&watched, 1, 600000);  // ten minutes at the first scale
        done = true;
    });
    // The scale may change only once the waiter sleeps; otherwise the poll could start at the new
    // scale and prove nothing.
    ASSERT_TRUE(WaitUntil([&] { return tid != 0 && IsAsleep(tid); }));
    // Even the full 600000 ms take only 0.6 ms at this scale.
    clock.SetScale(0.000001);  // the rest of the ten minutes in well under a second
    EXPECT_TRUE(WaitUntil([&] { return done.load(); }));
    // Signalled whatever the outcome, so that the join below can end; a poll ended this way would
    // return 1, not 0.
    escape.Signal();
    waiter.join();
    EXPECT_EQ(result, 0) << "it ran out of time on the clock, not by the escape";
}

TEST(Clock, AManualPollStepsTheClockToItsLimitOrLeavesItWhenADescriptorIsReady)
{
    qvp::TManualClock manual(5000);
    qvp::TWakeup wakeup;
    pollfd watched{wakeup.Descriptor(), POLLIN, 0};
    // Nothing is raised, so the poll uses up its limit: 5000 + 250 = 5250.
    EXPECT_EQ(manual.Poll(&watched, 1, 250), 0);
    EXPECT_EQ(manual.TickMs(), 5250u);
    wakeup.Signal();
    EXPECT_EQ(manual.Poll(&watched, 1, 250), 1);
    EXPECT_EQ(manual.TickMs(), 5250u);
    // With no limit it waits for the descriptor alone: no time passes.
    EXPECT_EQ(manual.Poll(&watched, 1, qvp::IClock::Forever), 1);
    EXPECT_EQ(manual.TickMs(), 5250u);
}

#include "platform/DateTime.h"

TEST(DateTime, DaysSince1899AndUnixSecondsAgree)
{
    // Day 25569 is 1970-01-01, counted from 1899-12-30; the fraction is the part of the day, so .5
    // is 43200 s and .75 is 18:00.
    EXPECT_DOUBLE_EQ(qvp::DateTimeFromUnix(0), 25569.0);
    EXPECT_DOUBLE_EQ(qvp::UnixFromDateTime(25569.5), 43200.0);
    EXPECT_EQ(qvp::DateTimeText(46005.75), "2025-12-14 18:00:00");
    const double now = qvp::NowDateTime();
    const auto back = qvp::DateTimeFromTimePoint(qvp::TimePointFromDateTime(now));
    // 1e-9 of a day is about 86 microseconds, room for rounding on the way there and back.
    EXPECT_NEAR(back, now, 1e-9);
}
