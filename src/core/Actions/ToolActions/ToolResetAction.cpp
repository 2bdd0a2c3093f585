/*
 * Resets the program's survey state and then asks the tool to return to terminal mode. ResetTool
 * does both in that order and reports only whether the tool answered; Execute words the finish
 * line from that. The software counts as reset in both wordings, because its part does not depend
 * on the reply.
 */
#include "core/Actions/ToolActions/ToolResetAction.h"

#include "core/Commands/ToolDialogue.h"
#include "core/Logging/LogFile.h"
#include "core/Tool/QVTool.h"
#include "core/ViewFramework/ProgressView.h"

TToolResetAction::TToolResetAction(ICommunicator* communicator, TProgressView* progressView, TQVTool* tool)
    : ICommAction(communicator, progressView, tool)
{
}

TToolResetAction::TToolResetAction(const TToolResetAction& other) = default;

TToolResetAction::~TToolResetAction() = default;

ICommAction* TToolResetAction::Clone() const { return new TToolResetAction(*this); }

bool TToolResetAction::CanExecute(TQVTool*, TProgressView*) { return true; }

bool TToolResetAction::Execute()
{
    // Nothing is reset when one of the three is missing, not even the program's own state.
    if (!Communicator() || !ProgressView() || !Tool()) return false;
    const bool answered = ResetTool(*Communicator(), *Tool(), *ProgressView(), SoftwareLog());
    ProgressView()->Finish(answered ? "Tool and software have been reset."
                                    : "No reply from tool for reset request. Software has reset.");
    return answered;
}

bool TToolResetAction::ResetTool(ICommunicator& communicator, TQVTool& tool, TProgressView& progressView,
                                 TLogFile& log)
{
    progressView.Start("Requesting reset and waiting for tool response.");
    log.Info("Reset To Terminal Mode", LogSource, __LINE__);
    // The program forgets its survey before it talks, so a silent tool still leaves it idle.
    tool.TQVState::Reset();
    // A false here means the dialogue with the tool failed; the state cleared above is not
    // restored.
    return ResetToolToTerminal(communicator);
}
