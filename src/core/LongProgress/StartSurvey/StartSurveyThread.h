#pragma once
// The worker of the survey start: checks the tool (digest, flags, memory,
// clock, calibration, survey name), answers the start menu, and once the
// tool has reported its survey parameters records the survey as started
// and sends the survey settings.
#include "platform/Thread.h"

class TLogFile;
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
    // '!' and the tool's OK prompt, twice, so tool and program are back at the ready prompt.
    void EscapeToReady();
    int RetryCount();

    TStartSurveyForm& Window;
    TLogFile& SoftwareLog;
};
