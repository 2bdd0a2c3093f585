/*
 * Keeps the survey and measurement record, and works out the clocks and progress shown from it.
 * Apart from Reset, survey-state changes go through ChangeSurveyState, which stores the state
 * under StateMutex and then calls the surveying handler if the state has just turned to Surveying.
 * Two clocks run side by side: the measurement's own time, and the operator's clock, which starts
 * at the command when one was marked. Some queries lock StateMutex and call others that lock it
 * again, so the mutex must be re-entrant.
 */
#include "core/ToolState/QVState.h"

#include <fmt/format.h>

#include "platform/Clock.h"

TQVState::TQVState()
{
    Reset();
}

std::int64_t TQVState::UnixNow()
{
    return qvp::UnixNow();
}

void TQVState::SetSurveyingHandler(std::function<void()> handler)
{
    TMXLock lock(HandlerMutex);
    SurveyingHandler = std::move(handler);
}

// HandlerMutex stays locked while the handler runs, which is what makes SetSurveyingHandler wait
// for a running call. A handler must therefore not wait for a thread that is replacing it.
void TQVState::NotifySurveying()
{
    TMXLock lock(HandlerMutex);
    if (SurveyingHandler) SurveyingHandler();
}

// SurveyState is written directly here: the new state is Idle, so there is no turn to Surveying to
// report. Type and measurement state take None (2), as 0 is a real value in both.
void TQVState::Reset()
{
    TMXLock lock(StateMutex);
    SurveyState = Idle;
    SurveyType = None;
    MeasurementState = None;
    AwaitingPacket = false;
    StopAfterPacket = false;
    SurveyStartTime = -1;
    MeasurementStartTime = -1;
    MeasurementDuration = -1;
    MeasurementCommandTime = -1;
    MeasurementPlannedSeconds = -1;
    LastStationNumber = -1;
    MeasurementDepth.reset();
    EarlierMeasurementDepth.reset();
    MeasurementDepthHeld = false;
}

void TQVState::SetAwaitingPacket(bool awaiting) { WriteLocked(StateMutex, AwaitingPacket, awaiting); }
void TQVState::SetStopAfterPacket(bool stop) { WriteLocked(StateMutex, StopAfterPacket, stop); }

void TQVState::StartSurvey(bool wireline)
{
    // Done before StateMutex is taken below, because this call can run the surveying handler,
    // which must not run under that lock.
    SetSurveyStateAndType(Surveying, wireline ? WirelineSurvey : MemorySurvey);
    TMXLock lock(StateMutex);
    SurveyStartTime = UnixNow();
    AwaitingPacket = false;
    StopAfterPacket = false;
    MeasurementCommandTime = -1;
    LastStationNumber = -1;
    MeasurementDepth.reset();
    EarlierMeasurementDepth.reset();
    MeasurementDepthHeld = false;
}

void TQVState::EndSurvey()
{
    Reset();
    SetSurveyStateAndType(Idle, None);
}

// MeasurementCommandTime is left alone, so a clock begun by MarkMeasurementCommand carries on
// instead of jumping back to zero.
void TQVState::StartWirelineMeasurement(std::int32_t durationSeconds)
{
    SetSurveyState(Measuring);
    SetMeasurementState(WirelineMeasurement);
    TMXLock lock(StateMutex);
    MeasurementStartTime = UnixNow();
    MeasurementDuration = durationSeconds;
    AwaitingPacket = false;
    StopAfterPacket = false;
}

void TQVState::MarkMeasurementCommand(std::int32_t plannedSeconds)
{
    TMXLock lock(StateMutex);
    MeasurementCommandTime = UnixNow();
    MeasurementPlannedSeconds = plannedSeconds;
}

// The survey state is not changed, so IsMeasuring does not report a memory measurement;
// IsMemoryMeasurementRunning does. Clearing the command time makes the operator's clock run from
// the measurement's own start.
void TQVState::StartMemoryMeasurement(std::int32_t durationSeconds)
{
    SetMeasurementState(MemoryMeasurement);
    TMXLock lock(StateMutex);
    MeasurementCommandTime = -1;
    MeasurementStartTime = UnixNow();
    MeasurementDuration = durationSeconds;
    AwaitingPacket = false;
}

void TQVState::StopMeasurement()
{
    SetSurveyState(Surveying);
    SetMeasurementState(None);
    TMXLock lock(StateMutex);
    MeasurementStartTime = -1;
    MeasurementCommandTime = -1;
    AwaitingPacket = false;
    StopAfterPacket = false;
    // Only the flag is cleared: the depth stays readable, and a later DropMeasurementDepth does
    // nothing.
    MeasurementDepthHeld = false;
}

void TQVState::HoldMeasurementDepth(double metres)
{
    TMXLock lock(StateMutex);
    // One step of undo: with 100 stored, holding 120 and dropping it gives 100 again. Holding 120
    // and then 130 leaves 120 as the earlier depth, so a drop returns to 120.
    EarlierMeasurementDepth = MeasurementDepth;
    MeasurementDepth = metres;
    MeasurementDepthHeld = true;
}

void TQVState::DropMeasurementDepth()
{
    TMXLock lock(StateMutex);
    if (!MeasurementDepthHeld) return;
    MeasurementDepth = EarlierMeasurementDepth;
    MeasurementDepthHeld = false;
}

std::optional<double> TQVState::GetMeasurementDepth() { return ReadLocked(StateMutex, MeasurementDepth); }

std::optional<double> TQVState::GetHeldMeasurementDepth()
{
    TMXLock lock(StateMutex);
    return MeasurementDepthHeld ? MeasurementDepth : std::nullopt;
}

void TQVState::SetLastStationNumber(std::int32_t number) { WriteLocked(StateMutex, LastStationNumber, number); }
void TQVState::SetSurveyState(std::int16_t state) { ChangeSurveyState(state, nullptr); }
void TQVState::SetSurveyType(std::int16_t type) { WriteLocked(StateMutex, SurveyType, type); }
void TQVState::SetMeasurementState(std::int16_t state) { WriteLocked(StateMutex, MeasurementState, state); }

void TQVState::SetSurveyStateAndType(std::int16_t state, std::int16_t type) { ChangeSurveyState(state, &type); }

void TQVState::ChangeSurveyState(std::int16_t state, const std::int16_t* type)
{
    bool turnsToSurveying = false;
    {
        TMXLock lock(StateMutex);
        // The old state must be compared before it is overwritten, in the same locked block, so
        // that of several threads setting Surveying at once just one sees the turn.
        turnsToSurveying = state == Surveying && SurveyState != Surveying;
        SurveyState = state;
        if (type) SurveyType = *type;
    }
    // The block above has released StateMutex, so the handler may wait for a thread that needs
    // this state without a deadlock.
    if (turnsToSurveying) NotifySurveying();
}

std::int16_t TQVState::GetSurveyState() { return ReadLocked(StateMutex, SurveyState); }
std::int16_t TQVState::GetSurveyType() { return ReadLocked(StateMutex, SurveyType); }
std::int16_t TQVState::GetMeasurementState() { return ReadLocked(StateMutex, MeasurementState); }
bool TQVState::IsSurveying() { return GetSurveyState() == Surveying; }
bool TQVState::IsMeasuring() { return GetSurveyState() == Measuring; }
bool TQVState::IsIdle() { return GetSurveyState() == Idle; }

bool TQVState::IsInSurvey()
{
    const std::int16_t state = GetSurveyState();
    return state == Surveying || state == Measuring;
}

bool TQVState::IsMemorySurvey()
{
    // Held across both checks so that state and type belong to the same moment.
    TMXLock lock(StateMutex);
    return IsInSurvey() && SurveyType == MemorySurvey;
}

bool TQVState::IsWirelineSurvey()
{
    TMXLock lock(StateMutex);
    return IsInSurvey() && SurveyType == WirelineSurvey;
}

bool TQVState::IsMemoryMeasurementRunning() { return GetMeasurementState() == MemoryMeasurement; }

bool TQVState::IsWirelineMeasurementRunning()
{
    TMXLock lock(StateMutex);
    return SurveyState == Measuring && MeasurementState == WirelineMeasurement;
}

bool TQVState::IsAwaitingPacket() { return ReadLocked(StateMutex, AwaitingPacket); }
bool TQVState::IsStopAfterPacket() { return ReadLocked(StateMutex, StopAfterPacket); }
std::int32_t TQVState::GetLastStationNumber() { return ReadLocked(StateMutex, LastStationNumber); }
bool TQVState::HasLastStation() { return GetLastStationNumber() != -1; }
std::int32_t TQVState::GetMeasurementDuration() { return ReadLocked(StateMutex, MeasurementDuration); }

std::int64_t TQVState::GetMeasurementStartTime()
{
    TMXLock lock(StateMutex);
    return MeasurementStartTime == -1 ? 0 : MeasurementStartTime;
}

std::int64_t TQVState::GetMeasurementElapsedAt(std::int64_t now)
{
    TMXLock lock(StateMutex);
    return MeasurementStartTime == -1 ? 0 : now - MeasurementStartTime;
}

std::int64_t TQVState::GetMeasurementElapsed()
{
    return GetMeasurementElapsedAt(UnixNow());
}

bool TQVState::IsMeasurementTimeUp()
{
    TMXLock lock(StateMutex);
    // Without a start the elapsed time reads 0, and after Reset the duration is -1, so 0 >= -1
    // would report the time as up. With start 1000 and duration 60, time is up from 1060 on.
    if (MeasurementStartTime == -1) return false;
    return GetMeasurementElapsed() >= MeasurementDuration;
}

std::int64_t TQVState::ShownStartLocked() const
{
    return MeasurementCommandTime != -1 ? MeasurementCommandTime : MeasurementStartTime;
}

std::int64_t TQVState::ShownDurationLocked() const
{
    if (MeasurementCommandTime == -1) return MeasurementDuration;
    // Still in the accelerometer phase: the time planned at the command.
    if (MeasurementStartTime == -1) return MeasurementPlannedSeconds;
    // From the command to the planned end of the measurement. Command at 1000, start at 1040 and
    // duration 60 give 1040 + 60 - 1000 = 100 seconds, whatever was planned at the command.
    return MeasurementStartTime + MeasurementDuration - MeasurementCommandTime;
}

double TQVState::GetMeasurementProgress(std::int64_t now)
{
    TMXLock lock(StateMutex);
    const std::int64_t duration = ShownDurationLocked();
    const std::int64_t start = ShownStartLocked();
    // This also keeps the division below from a zero duration.
    if (duration <= 0 || start == -1) return 0.0;
    const std::int64_t elapsed = now - start;
    if (elapsed > duration) return 1.0;
    if (elapsed <= 0) return 0.0;
    return static_cast<double>(elapsed) / static_cast<double>(duration);
}

std::int64_t TQVState::GetSurveyElapsedAt(std::int64_t now)
{
    TMXLock lock(StateMutex);
    return SurveyStartTime == -1 ? 0 : now - SurveyStartTime;
}

std::string TQVState::ElapsedText(std::int64_t seconds)
{
    if (seconds < 0) seconds = 0;
    // Minutes are total minutes modulo 60, hours are not wrapped: 90061 seconds gives "25:01:01".
    return fmt::format("{:02}:{:02}:{:02}", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

std::string TQVState::GetSurveyElapsedText(std::int64_t now)
{
    return ElapsedText(GetSurveyElapsedAt(now));
}

std::string TQVState::GetMeasurementElapsedText(std::int64_t now)
{
    TMXLock lock(StateMutex);
    const std::int64_t start = ShownStartLocked();
    return ElapsedText(start == -1 ? 0 : now - start);
}
