/*
 * Runs the memory download in a modal window and turns its result into one status line. Execute
 * reads success and notes from the form while the form still exists, and writes the line only
 * after it is gone. CanExecute requires a tool that is idle.
 */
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
    // Declared outside the inner block so that the text outlives the form. The block destroys the
    // form before Finish is called, which makes this line the last one written.
    std::string outcome;
    {
        TDownloadDataForm form(*Depth, *Survey, *SettingsManager, GetQVTool(), *Communicator());
        (void)ILongProgressHost::Show(form);
        // A failed, refused or stopped download must not read as done once the window is gone.
        if (!form.Succeeded()) outcome = "Could not download data.";
        else {
            // The entries not found and the readings held already stay in the status line.
            outcome = "Finished dumping data.";
            // Notes that are empty are skipped, others follow after a space: a shortfall note "A"
            // with no held note gives "Finished dumping data. A". The pointers refer to strings
            // reached through the form, so they must be used inside its block.
            for (const std::string* note : {&form.ShortfallText(), &form.HeldText()})
                if (!note->empty()) outcome += " " + *note;
        }
    }
    ProgressView()->Finish(outcome);
    return true;
}
