#pragma once
// Sends the current survey settings to the surveying tool after a
// confirmation, and reads back what the tool then holds.
#include "core/CommActions/ICommAction.h"

class TSettingsManager;

class TUpdateSurveySettingsAction : public ICommAction {
public:
    static constexpr const char* LogSource = "Actions\\SurveyActions\\UpdateSurveySettingsAction";
    static constexpr const char* QuestionCaption = "Update survey settings?";
    static constexpr const char* QuestionText = "Are you sure you want to update the survey parameters you are using?";

    TUpdateSurveySettingsAction(ICommunicator* communicator, TQVTool* tool, TSettingsManager* settings,
                                TProgressView* progressView);
    TUpdateSurveySettingsAction(const TUpdateSurveySettingsAction& other);
    ~TUpdateSurveySettingsAction() override;

    // True when the tool confirmed the settings; declined: false, nothing sent.
    bool Execute() override;
    // Refused while no survey runs and during a wireline measurement.
    bool CanExecute(TQVTool* tool, TProgressView* progressView) override;
    ICommAction* Clone() const override;

    static bool ConfirmUpdate(TLogFile& log, TProgressView& progressView);
    static bool SendSettings(ICommunicator& communicator, TProgressView& progressView, TLogFile& log,
                             TSettingsManager& settings);

private:
    TSettingsManager* SettingsManager;
};
