#pragma once
// The work of the tool-thread presenter's 100 ms timer while a survey runs:
// ends a timed memory measurement whose time is up and asks the tool for its
// system information and accelerometer data at the periods of the timer
// settings, counted in ticks from the survey start.
class ISurveyTimerTarget;
class TLogFile;
class TQVState;
class TTimerSettings;

class TSurveyTimer {
public:
    static constexpr const char* LogSource = "Presenters\\QVThreadPresenter";

    TSurveyTimer(TQVState& state, TTimerSettings& timers, ISurveyTimerTarget& target, TLogFile& log);

    // One tick, on the user-interface thread. Outside a survey (or during a
    // wireline measurement) nothing happens and the counter stays. System
    // information is due on the counter before it advances, accelerometer
    // data on the counter after it, so a survey that starts at 0 asks for
    // system information on its first tick and for accelerometer data one
    // period later.
    void TimerTick();

private:
    TQVState& State;
    TTimerSettings& Timers;
    ISurveyTimerTarget& Target;
    TLogFile& Log;
};
