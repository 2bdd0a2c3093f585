/*
 * Ends a survey both on the tool and in the program. Execute asks the operator, then
 * SendStopSurvey sends the stop command, counts down while the tool resets, ends the program's
 * survey and only then looks for the tool's prompt. If the prompt is missing, a reset to the
 * terminal is the second and last try. The result speaks for the tool alone: once the command has
 * gone out, the program's survey is over in either case.
 */
#include "core/Actions/SurveyActions/StopSurveyAction.h"

#include "core/Commands/SurveyCommands.h"
#include "core/Commands/ToolDialogue.h"
#include "core/Logging/LogFile.h"
#include "core/MainServices/IMainPresenter.h"
#include "core/Tool/QVTool.h"
#include "core/ToolState/QVWaitingRestore.h"
#include "core/ViewFramework/ProgressView.h"
#include "core/ViewFramework/UserResponse.h"
#include "platform/MessageBoxCodes.h"

TStopSurveyAction::TStopSurveyAction(ICommunicator* communicator, TQVTool* tool, IMainPresenter* main,
                                     TProgressView* progressView)
    : ICommAction(communicator, progressView, tool), MainPresenter(main)
{
}

TStopSurveyAction::TStopSurveyAction(const TStopSurveyAction& other) = default;

TStopSurveyAction::~TStopSurveyAction() = default;

ICommAction* TStopSurveyAction::Clone() const { return new TStopSurveyAction(*this); }

bool TStopSurveyAction::CanExecute(TQVTool* tool, TProgressView* progressView)
{
    if (!tool) return true;
    const char* refusal = nullptr;
    // A running measurement has to end first; a tool that surveys without measuring matches
    // neither test and may be stopped.
    if (tool->IsMeasuring()) refusal = "Finish measurement before stopping survey.";
    else if (tool->IsIdle()) refusal = "A survey must be running to stop it.";
    if (!refusal) return true;
    if (progressView) progressView->Finish(refusal);
    return false;
}

bool TStopSurveyAction::Execute()
{
    if (!Communicator() || !ProgressView() || !Tool() || !MainPresenter) return false;
    if (!ConfirmStopSurvey()) {
        SoftwareLog().Info("Stop Aborted By User", LogSource, __LINE__);
        ProgressView()->Finish("Survey stop cancelled.");
        return true;
    }
    const bool stopped = SendStopSurvey(*Communicator(), *ProgressView(), SoftwareLog(), *Tool(), *MainPresenter);
    // SendStopSurvey has already shown its own closing message. This shorter one comes after it,
    // and the log keeps the detail.
    ProgressView()->Finish(stopped ? "Survey stopped." : "Could not stop survey.");
    return stopped;
}

bool TStopSurveyAction::ConfirmStopSurvey()
{
    TUserResponse response;
    // Anything but Yes counts as declined, so an unexpected answer leaves the survey running.
    return response.Ask(QuestionCaption, QuestionText, qvp::mb::YesNo | qvp::mb::IconQuestion) == qvp::answer::Yes;
}

bool TStopSurveyAction::SendStopSurvey(ICommunicator& communicator, TProgressView& progressView, TLogFile& log,
                                       TQVTool& tool, IMainPresenter& main)
{
    // This return comes before any state is changed, so the program's survey goes on and the stop
    // can be tried again.
    if (!StopSurvey(communicator)) {
        log.Error("Command Not Sent", LogSource, __LINE__);
        progressView.Finish("Make sure tool is connected to stop survey.");
        return false;
    }
    tool.SetAwaitingPacket(true);
    tool.SetWaitingForStopSurvey();
    TQVWaitingRestore restore(&tool);
    main.PostEvent(IMainPresenter::EventRefreshViews);
    log.Verbose("Stop Signal Sent", LogSource, __LINE__);
    progressView.Countdown(ResetWaitSeconds, "Waiting for tool to reset.");
    // Kept as designed: the program ends its survey before the tool has
    // answered, so a tool that stays silent still counts as stopped here.
    tool.EndSurvey();
    if (CheckOkPrompt(communicator)) {
        progressView.Finish("Survey stopped.");
        log.Info("Survey Stopped", LogSource, __LINE__);
        return true;
    }
    progressView.Finish("No response from tool. Trying to reset.");
    log.Info("No Response On Survey Stop", LogSource, __LINE__);
    // Reached only when the prompt did not come. A reset that succeeds counts as stopped too,
    // since it leaves the tool at its terminal.
    if (ResetToolToTerminal(communicator)) {
        progressView.Finish("Survey stopped.");
        log.Info("Survey Stopped", LogSource, __LINE__);
        return true;
    }
    progressView.Finish("No response on resetting tool. Check communication.");
    log.Error("No Response For Stop Survey", LogSource, __LINE__);
    return false;
}
