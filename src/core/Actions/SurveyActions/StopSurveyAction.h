#pragma once
// Stops the running survey after a confirmation: the stop control character,
// a five-second wait for the tool to reset, then the tool's ready prompt,
// with a reset of the tool when it does not answer.
#include <cstdint>

#include "core/CommActions/ICommAction.h"

class IMainPresenter;

class TStopSurveyAction : public ICommAction {
public:
    static constexpr const char* LogSource = "Actions\\SurveyActions\\StopSurveyAction";
    static constexpr const char* QuestionCaption = "Stop Survey?";
    static constexpr const char* QuestionText =
        "Are you sure you want to stop the currently running survey?\r\n\r\n"
        "Click 'Yes' to stop the survey or 'No' to continue it.";
    static constexpr std::int32_t ResetWaitSeconds = 5;

    TStopSurveyAction(ICommunicator* communicator, TQVTool* tool, IMainPresenter* main, TProgressView* progressView);
    TStopSurveyAction(const TStopSurveyAction& other);
    ~TStopSurveyAction() override;

    // Declined: true, nothing sent. Otherwise whether the stop sequence ended
    // with the tool at its ready prompt.
    bool Execute() override;
    // Refused during a wireline measurement and while no survey runs.
    bool CanExecute(TQVTool* tool, TProgressView* progressView) override;
    ICommAction* Clone() const override;

    static bool ConfirmStopSurvey();
    // True when the tool stopped or was reset.
    static bool SendStopSurvey(ICommunicator& communicator, TProgressView& progressView, TLogFile& log,
                               TQVTool& tool, IMainPresenter& main);

private:
    IMainPresenter* MainPresenter;
};
