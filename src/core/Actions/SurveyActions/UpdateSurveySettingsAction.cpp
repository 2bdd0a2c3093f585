/*
 * Sends the program's survey settings to a tool that is already surveying. Execute asks the
 * operator through ConfirmUpdate, which reports a refusal itself, and then calls SendSettings.
 * That method leaves the transfer to TSettingsUpdater and turns its answer into a status message
 * and a log entry.
 */
#include "core/Actions/SurveyActions/UpdateSurveySettingsAction.h"

#include "core/Logging/LogFile.h"
#include "core/Logging/LogManager.h"
#include "core/QVCommunicators/SettingsUpdater.h"
#include "core/Tool/QVTool.h"
#include "core/ViewFramework/ProgressView.h"
#include "core/ViewFramework/UserResponse.h"
#include "platform/MessageBoxCodes.h"

TUpdateSurveySettingsAction::TUpdateSurveySettingsAction(ICommunicator* communicator, TQVTool* tool,
                                                         TSettingsManager* settings, TProgressView* progressView)
    : ICommAction(communicator, progressView, tool), SettingsManager(settings)
{
}

TUpdateSurveySettingsAction::TUpdateSurveySettingsAction(const TUpdateSurveySettingsAction& other) = default;

TUpdateSurveySettingsAction::~TUpdateSurveySettingsAction() = default;

ICommAction* TUpdateSurveySettingsAction::Clone() const { return new TUpdateSurveySettingsAction(*this); }

bool TUpdateSurveySettingsAction::CanExecute(TQVTool* tool, TProgressView* progressView)
{
    if (!tool) return true;
    const char* refusal = nullptr;
    // The two refusals leave one window for an update: after the survey has started and while no
    // measurement runs.
    if (tool->IsIdle()) refusal = "Survey settings can only be updated after survey starts.";
    else if (tool->IsMeasuring()) refusal = "Survey settings can't be updated during a measurement.";
    if (!refusal) return true;
    if (progressView) progressView->Finish(refusal);
    return false;
}

bool TUpdateSurveySettingsAction::Execute()
{
    // The tool is not tested, because nothing below uses it; the settings travel over the
    // communicator alone.
    if (!Communicator() || !ProgressView() || !SettingsManager) return false;
    // A declined question returns false here, while the two stop actions return true for it. The
    // result alone therefore doesn't tell a refusal from a failed transfer; the status message
    // does.
    if (!ConfirmUpdate(SoftwareLog(), *ProgressView())) return false;
    return SendSettings(*Communicator(), *ProgressView(), SoftwareLog(), *SettingsManager);
}

bool TUpdateSurveySettingsAction::ConfirmUpdate(TLogFile& log, TProgressView& progressView)
{
    TUserResponse response;
    if (response.Ask(QuestionCaption, QuestionText, qvp::mb::YesNo | qvp::mb::IconQuestion) == qvp::answer::Yes)
        return true;
    log.Info("Update Cancel By User", LogSource, __LINE__);
    progressView.Finish("Survey parameters not updated.");
    return false;
}

bool TUpdateSurveySettingsAction::SendSettings(ICommunicator& communicator, TProgressView& progressView,
                                               TLogFile& log, TSettingsManager& settings)
{
    progressView.Start("Updating survey settings used by tool.");
    TSettingsUpdater updater(log, TLogManager::Instance().PacketsLog());
    // SendSurveySettings is called once. A failure is shown and logged, and another try needs a
    // new run of the action with a new confirmation.
    if (updater.SendSurveySettings(communicator, settings)) {
        progressView.Finish("Settings updated.");
        log.Info("Settings Updated", LogSource, __LINE__);
        return true;
    }
    progressView.Finish("Failed to update settings.");
    log.Info("Failed To Update Settings", LogSource, __LINE__);
    return false;
}
