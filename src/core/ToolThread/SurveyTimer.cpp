/*
 * Turns a timer tick into calls on Target, with State deciding whether to act and Timers what is
 * due; the four objects are held by reference and must outlive this one.
 */
#include "core/ToolThread/SurveyTimer.h"

#include "core/Logging/LogFile.h"
#include "core/Settings/TimerSettings.h"
#include "core/ToolState/QVState.h"
#include "core/ToolThread/SurveyTimerTarget.h"

TSurveyTimer::TSurveyTimer(TQVState& state, TTimerSettings& timers, ISurveyTimerTarget& target, TLogFile& log)
    : State(state), Timers(timers), Target(target), Log(log)
{
}

void TSurveyTimer::TimerTick()
{
    if (!State.IsSurveying()) return;
    // The measurement's time stamps are the program's own: the link is not needed to end it.
    if (State.IsMemoryMeasurementRunning() && State.IsMeasurementTimeUp()) Target.FinishMemoryMeasurement();
    if (Timers.IsSystemInfoDue() && Target.IsConnected()) {
        Log.Info("Updating Tool System Info Timer", LogSource, __LINE__);
        Target.QueueSystemInfo();
    }
    // Runs even while the tool is disconnected, so the count follows the survey and not the link.
    Timers.AdvanceTick();
    if (Timers.IsAccelDue() && Target.IsConnected()) {
        Log.Info("Updating Accel Data Timer", LogSource, __LINE__);
        Target.QueueAccelData();
    }
}
