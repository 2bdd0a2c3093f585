/*
 * Erases the tool's memory after a Yes from the operator. Execute checks its three objects, asks
 * through ConfirmClearMemory, and only then lets ClearMemory send the command, so a refusal leaves
 * the tool untouched. Each way out after the null check ends with a finish line on the progress
 * view, written by Execute.
 */
#include "core/Actions/ToolActions/ToolClearMemoryAction.h"

#include "core/Commands/TerminalCommands.h"
#include "core/Logging/LogFile.h"
#include "core/Tool/QVTool.h"
#include "core/ViewFramework/ProgressView.h"
#include "core/ViewFramework/UserResponse.h"
#include "platform/MessageBoxCodes.h"

TToolClearMemoryAction::TToolClearMemoryAction(ICommunicator* communicator, TProgressView* progressView, TQVTool* tool)
    : ICommAction(communicator, progressView, tool)
{
}

TToolClearMemoryAction::TToolClearMemoryAction(const TToolClearMemoryAction& other) = default;

TToolClearMemoryAction::~TToolClearMemoryAction() = default;

ICommAction* TToolClearMemoryAction::Clone() const { return new TToolClearMemoryAction(*this); }

bool TToolClearMemoryAction::CanExecute(TQVTool* tool, TProgressView* progressView)
{
    // A missing tool passes here and is caught by the null check in Execute.
    if (!tool || !!tool->IsIdle()) return true;
    if (progressView) progressView->Finish("Can't clear tool memory during a survey.");
    return false;
}

bool TToolClearMemoryAction::Execute()
{
    if (!Communicator() || !ProgressView() || !Tool()) return false;
    if (!ConfirmClearMemory(*Tool())) {
        SoftwareLog().Info("Memory Clear Stopped", LogSource, __LINE__);
        ProgressView()->Finish("Memory not cleared.");
        return false;
    }
    // ClearMemory asks nothing itself, so whoever calls it directly must have the operator's
    // consent first.
    const bool cleared = ClearMemory(*Communicator(), *ProgressView(), SoftwareLog());
    ProgressView()->Finish(cleared ? "Tool memory cleared." : "Could not clear tool memory.");
    return cleared;
}

std::string TToolClearMemoryAction::QuestionText(TQVTool& tool)
{
    // The usage text is put in front of the percent sign as it stands: a text of "42" reads
    // "Currently using 42% of  memory."
    return "Currently using " + tool.GetMemoryUsageText() +
           "% of  memory. Are you sure you want to clear the tool's memory? This cannot be undone.\r\n\r\n"
           "Click 'Yes' to erase the tool's memory.\r\nClick 'No' to continue without erasing.";
}

bool TToolClearMemoryAction::ConfirmClearMemory(TQVTool& tool)
{
    TUserResponse response;
    // Only an explicit Yes counts as consent; whatever else Ask returns is taken as a refusal,
    // which suits a step that can't be undone.
    return response.Ask("Clear Tool Memory?", QuestionText(tool), qvp::mb::YesNo | qvp::mb::IconQuestion) ==
           qvp::answer::Yes;
}

bool TToolClearMemoryAction::ClearMemory(ICommunicator& communicator, TProgressView& progressView, TLogFile& log)
{
    log.Info("Clearing memory", LogSource, __LINE__);
    progressView.Start("Clearing memory.");
    if (ClearToolMemory(communicator)) {
        log.Info("Memory Cleared", LogSource, __LINE__);
        return true;
    }
    log.Error("No Response", LogSource, __LINE__);
    return false;
}
