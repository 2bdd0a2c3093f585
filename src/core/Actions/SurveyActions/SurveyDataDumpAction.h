#pragma once
// Opens the memory download window once no survey runs.
#include "core/CommActions/QVToolCommAction.h"

class IDepthPresenter;
class TSettingsManager;
class TSurveyData;

class TSurveyDataDumpAction : public IQVToolCommAction {
public:
    TSurveyDataDumpAction(ICommunicator* communicator, TQVTool* tool, IDepthPresenter* depth, TSurveyData* survey,
                          TSettingsManager* settings, TProgressView* progressView);
    TSurveyDataDumpAction(const TSurveyDataDumpAction& other);
    ~TSurveyDataDumpAction() override;

    // Always true: the window reports the download's own outcome.
    bool Execute() override;
    // Refused while any survey runs, a memory survey too.
    bool CanExecute(TQVTool* tool, TProgressView* progressView) override;
    ICommAction* Clone() const override;

private:
    TSettingsManager* SettingsManager;
    TSurveyData* Survey;
    IDepthPresenter* Depth;
};
