/*
 * Starts a survey through a modal window and sends nothing to the tool itself. Execute shows the
 * window for the chosen kind and afterwards reads the tool's state to decide what to report.
 * CanExecute keeps a second survey from being started over a running one.
 */
#include "core/Actions/SurveyActions/StartSurveyAction.h"

#include "core/LongProgress/LongProgressHost.h"
#include "core/LongProgress/StartSurvey/StartSurveyForm.h"
#include "core/Tool/QVTool.h"
#include "core/ViewFramework/ProgressView.h"

TStartSurveyAction::TStartSurveyAction(ICommunicator* communicator, TQVTool* tool, TSettingsManager* settings,
                                       TProgressView* progressView)
    : IQVToolCommAction(communicator, progressView, tool), SettingsManager(settings)
{
}

TStartSurveyAction::TStartSurveyAction(const TStartSurveyAction& other) = default;

TStartSurveyAction::~TStartSurveyAction() = default;

ICommAction* TStartSurveyAction::Clone() const { return new TStartSurveyAction(*this); }

bool TStartSurveyAction::CanExecute(TQVTool* tool, TProgressView* progressView)
{
    if (!tool || tool->IsIdle()) return true;
    if (progressView) progressView->Finish("Survey has already been started. Stop survey to restart.");
    return false;
}

bool TStartSurveyAction::Execute()
{
    if (!Communicator() || !ProgressView() || !SettingsManager) return false;
    ShowStartSurveyForm();
    TQVTool& tool = GetQVTool();
    // The window's own result is dropped, so the tool's state alone decides between success and
    // failure.
    if (tool.IsSurveying()) {
        const char* word = SurveyKind == WirelineKind ? "Wireline" : "Memory";
        ProgressView()->Finish(std::string(word) + " Survey started. Ready to take measurements.");
        return true;
    }
    ProgressView()->Finish("Could not start survey.");
    return false;
}

void TStartSurveyAction::ShowStartSurveyForm()
{
    if (SurveyKind != WirelineKind && SurveyKind != MemoryKind) return;
    // True opens the window for wireline, false for memory. The guard above is needed because any
    // other kind would otherwise open as memory.
    TStartSurveyForm form(SurveyKind == WirelineKind, *SettingsManager, GetQVTool(), *Communicator());
    (void)ILongProgressHost::Show(form);
}
