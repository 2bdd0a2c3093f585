#pragma once
// The worker of the survey start: checks the tool (digest, flags, memory,
// clock, calibration, survey name), answers the start menu, and once the
// tool has reported its survey parameters (or its status says it surveys)
// records the survey as started and sends the survey settings.
#include "platform/Thread.h"

class TLogFile;
class TSettingsUpdater;
class TStartSurveyForm;

class TStartSurveyThread : public qvp::TThread {
public:
    static constexpr const char* LogSource = "LongProgress\\StartSurvey\\StartSurveyThread";
    static constexpr int MaxPrompts = 25;
    static constexpr std::uint64_t SurveySwitchWaitMs = 5000;
    static constexpr int DigestProgressSeconds = 14;
    static constexpr int ToolTimeSeconds = 20;
    static constexpr int NameCheckSeconds = 20;
    static constexpr int CalibrationSeconds = 40;
    static constexpr int SettingsSeconds = 30;
    static constexpr int SwitchSeconds = 5;

    // Starts at once.
    explicit TStartSurveyThread(TStartSurveyForm& window);
    ~TStartSurveyThread() override;

protected:
    void Execute() override;

private:
    bool StartSurvey();
    bool CheckTool();
    bool LoadCalibration();
    bool SendStartParameters();
    // Whether the tool switched to survey mode: its survey parameters came,
    // or else, once its start menu ended, its status (asked up to the retry
    // count + 1 times) reports survey mode.
    bool ConfirmSurveyMode(TSettingsUpdater& updater);
    // After a failed start, once escaped: when the tool holds (or, unasked
    // away from its ready prompt, may hold) a survey of the name now, the next
    // start would be refused for it; says so and how to go on.
    void ReportNameLeftOnTool();
    // '!' and the tool's OK prompt, twice, so tool and program are back at the
    // ready prompt; notes whether the prompt came.
    void EscapeToReady();
    int RetryCount();

    TStartSurveyForm& Window;
    TLogFile& SoftwareLog;
    // The tool's end prompt came in the last run through the start menu.
    bool MenuEnded = false;
    // The last escape met the tool's OK prompt.
    bool AtReadyPrompt = false;
};
