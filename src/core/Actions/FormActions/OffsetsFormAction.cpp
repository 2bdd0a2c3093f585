/*
 * Runs the offset wizard on the user-interface thread, then saves the settings and opens the
 * offset settings dialog from the calling thread. The kind has to be chosen before Execute,
 * otherwise the wizard runs for the inclination. CanExecute keeps the wizard from starting while
 * the tool measures.
 */
#include "core/Actions/FormActions/OffsetsFormAction.h"

#include "core/Logging/LogFile.h"
#include "core/MainServices/IMainDialogs.h"
#include "core/MainServices/IMainPresenter.h"
#include "core/Settings/SettingsManager.h"
#include "core/Tool/QVTool.h"
#include "core/ViewFramework/ProgressView.h"
#include "platform/UiServices.h"

TOffsetsFormAction::TOffsetsFormAction(ICommunicator* communicator, TQVTool* tool, IMainPresenter& mainPresenter,
                                       TSettingsManager& settings, TProgressView* progressView)
    : IQVToolCommAction(communicator, progressView, tool), Settings(settings), MainPresenter(mainPresenter)
{
}

TOffsetsFormAction::TOffsetsFormAction(const TOffsetsFormAction& other) = default;

TOffsetsFormAction::~TOffsetsFormAction() = default;

ICommAction* TOffsetsFormAction::Clone() const { return new TOffsetsFormAction(*this); }

bool TOffsetsFormAction::CanExecute(TQVTool* tool, TProgressView* progressView)
{
    // A missing tool can't be measuring, so null is let through.
    if (!tool || !tool->IsMeasuring()) return true;
    if (progressView) progressView->Finish("Offsets can't be changed during a measurement.");
    return false;
}

void TOffsetsFormAction::ShowOffsetWizard()
{
    // With other kinds ruled out here, the choice below can take anything that isn't inclination
    // as tool face.
    if (OffsetKind != InclinationKind && OffsetKind != ToolFaceKind) return;
    if (!Communicator()) return;
    const int mode = OffsetKind == InclinationKind ? IMainDialogs::OffsetInclination : IMainDialogs::OffsetToolFace;
    MainPresenter.GetDialogs().ShowOffsetWizard(GetQVTool(), Settings.GetOffsetSettings(), *Communicator(), mode);
}

bool TOffsetsFormAction::Execute()
{
    if (ProgressView()) ProgressView()->Start("Updating offset setting.");
    // A wizard that could not be shown is only logged; the steps below still run.
    if (!qvp::RunOnUiThread([this] { ShowOffsetWizard(); }))
        SoftwareLog().Warn("Offset Wizard Not Shown", LogSource, __LINE__);
    if (ProgressView()) ProgressView()->Finish("Finished with offset setting.");
    SoftwareLog().Info("Offset settings updated.", LogSource, __LINE__);
    // Saved before the dialog opens, so that the file doesn't depend on how the dialog is closed.
    Settings.SaveIni();
    // On this thread: the offsets dialog makes its own synchronised call, and
    // the settings file is written and the views refreshed from here.
    MainPresenter.GetDialogs().ShowOffsetSettings();
    return true;
}
