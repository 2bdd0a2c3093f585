#pragma once
// The survey and measurement the program believes the tool to be in. Times
// are Unix seconds; -1 means none. The record only stores what the tool
// actions tell it and refuses no transition.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/ToolState/QVWaitingState.h"
#include "core/common/MXLock.h"

class TQVState : public TQVWaitingState {
public:
    // Survey state.
    static constexpr std::int16_t Surveying = 0;
    static constexpr std::int16_t Measuring = 1;
    static constexpr std::int16_t Idle = 2;
    // Survey type.
    static constexpr std::int16_t MemorySurvey = 0;
    static constexpr std::int16_t WirelineSurvey = 1;
    // Measurement state.
    static constexpr std::int16_t MemoryMeasurement = 0;
    static constexpr std::int16_t WirelineMeasurement = 1;
    static constexpr std::int16_t None = 2;

    TQVState();

    // The current Unix time in seconds.
    static std::int64_t UnixNow();

    // Called on the changing thread, outside the state's lock, each time the
    // survey state turns to Surveying (a survey starts, a measurement ends):
    // what rests while the tool is not surveying wakes. Empty: none. Once
    // this returns, the handler it replaced is not running and not called.
    void SetSurveyingHandler(std::function<void()> handler);

    void Reset();
    void SetAwaitingPacket(bool awaiting);
    void SetStopAfterPacket(bool stop);
    void StartSurvey(bool wireline);
    void EndSurvey();
    void StartWirelineMeasurement(std::int32_t durationSeconds);
    // The start command of a wireline measurement went out now: the
    // operator's measurement clock runs from here, through the tool's
    // accelerometer phase, for `plannedSeconds` in all. The measurement's own
    // time (its time-out, the stations' measurement time) still starts with
    // StartWirelineMeasurement; the clock's start stays with it.
    void MarkMeasurementCommand(std::int32_t plannedSeconds);
    void StartMemoryMeasurement(std::int32_t durationSeconds);
    void StopMeasurement();
    // The depth, in metres, a measurement is taken at: the one current as
    // its start began. Its stations and its time/depth entry take it, and it
    // stays after the measurement ends for a late packet of it. Held from
    // the start until the measurement ends; a start that failed drops it
    // and the last measurement's depth is back.
    void HoldMeasurementDepth(double metres);
    void DropMeasurementDepth();
    std::optional<double> GetMeasurementDepth();
    // Only while held: a depth given meanwhile is for the next station.
    std::optional<double> GetHeldMeasurementDepth();
    void SetLastStationNumber(std::int32_t number);
    void SetSurveyState(std::int16_t state);
    void SetSurveyType(std::int16_t type);
    void SetMeasurementState(std::int16_t state);
    void SetSurveyStateAndType(std::int16_t state, std::int16_t type);

    std::int16_t GetSurveyState();
    std::int16_t GetSurveyType();
    std::int16_t GetMeasurementState();
    bool IsSurveying();
    bool IsMeasuring();
    bool IsIdle();
    bool IsInSurvey();
    bool IsMemorySurvey();
    bool IsWirelineSurvey();
    bool IsMemoryMeasurementRunning();
    bool IsWirelineMeasurementRunning();
    bool IsAwaitingPacket();
    bool IsStopAfterPacket();
    std::int32_t GetLastStationNumber();
    bool HasLastStation();
    std::int32_t GetMeasurementDuration();  // -1 none

    std::int64_t GetMeasurementStartTime();  // 0 when none
    std::int64_t GetMeasurementElapsedAt(std::int64_t now);
    std::int64_t GetMeasurementElapsed();
    // False while no measurement is running: there is no time to be up.
    bool IsMeasurementTimeUp();
    // The operator's measurement clock (from the start command when one was
    // marked): 0..1; 0 for no duration.
    double GetMeasurementProgress(std::int64_t now);
    std::int64_t GetSurveyElapsedAt(std::int64_t now);
    // Elapsed time as hours:minutes:seconds; hours go past 24 for long surveys.
    std::string GetSurveyElapsedText(std::int64_t now);
    // The operator's measurement clock as hours:minutes:seconds.
    std::string GetMeasurementElapsedText(std::int64_t now);

    // "HH:MM:SS" of a duration, hours not wrapped at 24, negative as 0.
    static std::string ElapsedText(std::int64_t seconds);

private:
    // Under StateMutex: when the operator's clock started (-1 none), and for how long.
    std::int64_t ShownStartLocked() const;
    std::int64_t ShownDurationLocked() const;
    // The survey state, and the type too when one is given.
    void ChangeSurveyState(std::int16_t state, const std::int16_t* type);
    void NotifySurveying();

    TMutex StateMutex;
    TMutex HandlerMutex;
    std::function<void()> SurveyingHandler;
    std::int16_t SurveyState = Idle;
    std::int16_t SurveyType = None;
    std::int16_t MeasurementState = None;
    bool AwaitingPacket = false;
    bool StopAfterPacket = false;
    std::int64_t SurveyStartTime = -1;
    std::int64_t MeasurementStartTime = -1;
    std::int32_t MeasurementDuration = -1;
    std::int64_t MeasurementCommandTime = -1;
    std::int32_t MeasurementPlannedSeconds = -1;
    std::int32_t LastStationNumber = -1;
    std::optional<double> MeasurementDepth;
    std::optional<double> EarlierMeasurementDepth;
    bool MeasurementDepthHeld = false;
};
