/*
 * Clears the tool's transient flags with the operator's consent and tells the outcome on the
 * progress view and in the software log. Execute lets ShouldClearFlags decide first; that step
 * writes its own finish line when it stops the action. Only after its yes does ClearFlags talk to
 * the tool, and Execute then writes the final line from the result.
 */
#include "core/Actions/ToolActions/ToolClearFlagsAction.h"

#include "core/Commands/TerminalCommands.h"
#include "core/Logging/LogFile.h"
#include "core/Tool/QVTool.h"
#include "core/ViewFramework/ProgressView.h"

TToolClearFlagsAction::TToolClearFlagsAction(ICommunicator* communicator, TProgressView* progressView, TQVTool* tool)
    : ICommAction(communicator, progressView, tool)
{
}

TToolClearFlagsAction::TToolClearFlagsAction(const TToolClearFlagsAction& other) = default;

TToolClearFlagsAction::~TToolClearFlagsAction() = default;

ICommAction* TToolClearFlagsAction::Clone() const { return new TToolClearFlagsAction(*this); }

bool TToolClearFlagsAction::CanExecute(TQVTool* tool, TProgressView* progressView)
{
    // Without a tool there is no survey to protect, so the answer is yes; Execute still stops on
    // its own null check.
    if (!tool || !!tool->IsIdle()) return true;
    if (progressView) progressView->Finish("Can't clear flags during a survey.");
    return false;
}

bool TToolClearFlagsAction::Execute()
{
    if (!Communicator() || !ProgressView() || !Tool()) return false;
    // No finish line is added on this way out, since ShouldClearFlags has already written the one
    // that fits its reason.
    if (!ShouldClearFlags(*Tool(), *ProgressView(), SoftwareLog())) return false;
    const bool cleared = ClearFlags(*Communicator(), *ProgressView(), SoftwareLog());
    ProgressView()->Finish(cleared ? "Transient tool flags cleared." : "Could not clear transient tool flags.");
    return cleared;
}

bool TToolClearFlagsAction::ShouldClearFlags(TQVTool& tool, TProgressView& progressView, TLogFile& log)
{
    // Tested before the question, so the operator is not asked to confirm a clearing that has
    // nothing to clear.
    if (!tool.HasTransientFlags()) {
        log.Info("No Flags To Clear", LogSource, __LINE__);
        progressView.Finish("No flags need to be cleared.");
        return false;
    }
    if (!tool.ConfirmClearTransientFlags()) {
        log.Info("User Cancelled Flag Clear", LogSource, __LINE__);
        progressView.Finish("Failed to clear transient flags.");
        return false;
    }
    return true;
}

bool TToolClearFlagsAction::ClearFlags(ICommunicator& communicator, TProgressView& progressView, TLogFile& log)
{
    log.Info("Clearing Flags", LogSource, __LINE__);
    progressView.Start("Clearing Flags.");
    if (ClearToolFlags(communicator)) {
        log.Info("Flags Cleared", LogSource, __LINE__);
        return true;
    }
    log.Error("No Response", LogSource, __LINE__);
    return false;
}
