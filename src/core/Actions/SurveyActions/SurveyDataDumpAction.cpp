#include "core/Actions/SurveyActions/SurveyDataDumpAction.h"

#include <string>

#include "core/LongProgress/DownloadData/DownloadDataForm.h"
#include "core/LongProgress/LongProgressHost.h"
#include "core/Tool/QVTool.h"
#include "core/ViewFramework/ProgressView.h"

TSurveyDataDumpAction::TSurveyDataDumpAction(ICommunicator* communicator, TQVTool* tool, IDepthPresenter* depth,
                                             TSurveyData* survey, TSettingsManager* settings,
                                             TProgressView* progressView)
    : IQVToolCommAction(communicator, progressView, tool), SettingsManager(settings), Survey(survey), Depth(depth)
{
}

TSurveyDataDumpAction::TSurveyDataDumpAction(const TSurveyDataDumpAction& other) = default;

TSurveyDataDumpAction::~TSurveyDataDumpAction() = default;

ICommAction* TSurveyDataDumpAction::Clone() const { return new TSurveyDataDumpAction(*this); }

bool TSurveyDataDumpAction::CanExecute(TQVTool* tool, TProgressView* progressView)
{
    if (!tool || tool->IsIdle()) return true;
    if (progressView) progressView->Finish("Finish survey before dumping data from tool.");
    return false;
}

bool TSurveyDataDumpAction::Execute()
{
    if (!Communicator() || !ProgressView() || !SettingsManager || !Survey || !Depth) return false;
    std::string shortfall;
    {
        TDownloadDataForm form(*Depth, *Survey, *SettingsManager, GetQVTool(), *Communicator());
        (void)ILongProgressHost::Show(form);
        shortfall = form.ShortfallText();
    }
    // The entries not found stay in the status line once the window is gone.
    ProgressView()->Finish(shortfall.empty() ? "Finished dumping data." : "Finished dumping data. " + shortfall);
    return true;
}
