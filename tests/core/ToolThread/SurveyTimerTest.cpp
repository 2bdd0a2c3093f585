// The survey timer's ticks, called one by one: what each tick asks of the
// tool thread, and when the counter moves.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Settings/TimerSettings.h"
#include "core/ToolState/QVState.h"
#include "core/ToolThread/SurveyTimer.h"
#include "core/ToolThread/SurveyTimerTarget.h"
#include "tests/support/CapturedLog.h"

namespace {

// The tool thread's part: records on which tick each request was queued.
class TRecordingTarget : public ISurveyTimerTarget {
public:
    explicit TRecordingTarget(TQVState& state) : state_(state) {}

    bool IsConnected() override { return Connected; }
    void QueueSystemInfo() override { SystemInfoTicks.push_back(Tick); }
    void QueueAccelData() override { AccelTicks.push_back(Tick); }
    void FinishMemoryMeasurement() override
    {
        FinishTicks.push_back(Tick);
        state_.StopMeasurement();
    }

    bool Connected = true;
    std::int32_t Tick = 0;
    std::vector<std::int32_t> SystemInfoTicks;
    std::vector<std::int32_t> AccelTicks;
    std::vector<std::int32_t> FinishTicks;

private:
    TQVState& state_;
};

class SurveyTimerTest : public ::testing::Test {
protected:
    SurveyTimerTest()
    {
        // Accelerometer every second (10 ticks); system information every 3000 ticks.
        timers.Set(1, true, 75, false, false);
        timers.ResetTicks();
    }

    // Ticks numbered from 1 after the ticks already run.
    void RunTicks(std::int32_t count)
    {
        for (std::int32_t i = 0; i < count; ++i) {
            ++target.Tick;
            timer.TimerTick();
        }
    }

    TCapturedLog log;
    TQVState state;
    TTimerSettings timers;
    TRecordingTarget target{state};
    TSurveyTimer timer{state, timers, target, log};
};

std::vector<std::int32_t> Multiples(std::int32_t period, std::int32_t last)
{
    std::vector<std::int32_t> ticks;
    for (std::int32_t t = period; t <= last; t += period) ticks.push_back(t);
    return ticks;
}

TEST_F(SurveyTimerTest, SystemInformationOnTheFirstTickThenEveryCountAccelerometerEveryPeriod)
{
    state.StartSurvey(true);
    RunTicks(3001);
    EXPECT_EQ(target.SystemInfoTicks, (std::vector<std::int32_t>{1, 3001}));
    EXPECT_EQ(target.AccelTicks, Multiples(10, 3001));
    EXPECT_TRUE(target.FinishTicks.empty());
    const std::string text = log.Text();
    EXPECT_NE(text.find("Updating Tool System Info Timer"), std::string::npos);
    EXPECT_NE(text.find("Updating Accel Data Timer"), std::string::npos);
    // The log keeps the last part of the source name.
    EXPECT_NE(text.find("QVThreadPresenter"), std::string::npos);
}

TEST_F(SurveyTimerTest, OutsideASurveyOrDuringAWirelineMeasurementTheCounterStays)
{
    // No survey: 5 ticks do nothing. Then a survey runs 5 ticks, a wireline
    // measurement 20, and the survey again 5: the accelerometer request comes
    // on the 10th surveying tick, which is the 35th tick of the test.
    RunTicks(5);
    state.StartSurvey(true);
    RunTicks(5);
    state.StartWirelineMeasurement(100000);
    RunTicks(20);
    state.StopMeasurement();
    RunTicks(5);
    EXPECT_EQ(target.SystemInfoTicks, (std::vector<std::int32_t>{6}));
    EXPECT_EQ(target.AccelTicks, (std::vector<std::int32_t>{35}));
}

TEST_F(SurveyTimerTest, DisconnectedNothingIsQueuedButTheCounterAdvances)
{
    state.StartSurvey(false);
    target.Connected = false;
    RunTicks(15);
    EXPECT_TRUE(target.SystemInfoTicks.empty());
    EXPECT_TRUE(target.AccelTicks.empty());
    // Had the counter stayed at 0 the system information would be due now;
    // it stands at 15, so the next accelerometer request comes at counter 20.
    target.Connected = true;
    RunTicks(5);
    EXPECT_TRUE(target.SystemInfoTicks.empty());
    EXPECT_EQ(target.AccelTicks, (std::vector<std::int32_t>{20}));
}

TEST_F(SurveyTimerTest, ATimeUpMemoryMeasurementIsFinishedEvenWhileDisconnected)
{
    state.StartSurvey(false);
    target.Connected = false;
    state.StartMemoryMeasurement(100000);
    RunTicks(3);
    EXPECT_TRUE(target.FinishTicks.empty());
    state.StartMemoryMeasurement(0);
    RunTicks(1);
    EXPECT_EQ(target.FinishTicks, (std::vector<std::int32_t>{4}));
    EXPECT_FALSE(state.IsMemoryMeasurementRunning());
    RunTicks(2);
    EXPECT_EQ(target.FinishTicks.size(), 1u);
}

TEST_F(SurveyTimerTest, WithTheAccelerometerPeriodAtZeroNoAccelerometerRequestIsQueued)
{
    timers.Set(1, false, 75, false, false);
    ASSERT_EQ(timers.GetAccelPeriod(), 0);
    state.StartSurvey(true);
    RunTicks(3001);
    EXPECT_TRUE(target.AccelTicks.empty());
    EXPECT_EQ(target.SystemInfoTicks, (std::vector<std::int32_t>{1, 3001}));
}

}  // namespace
