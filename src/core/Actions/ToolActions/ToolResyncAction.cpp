/*
 * Starts a resynchronisation with the tool and reports whether it worked. The work is done by the
 * connection manager; Resync passes the objects on, and Execute adds the null checks and the
 * finish line.
 */
#include "core/Actions/ToolActions/ToolResyncAction.h"

#include "core/QVCommunicators/ConnectionManager.h"
#include "core/Tool/QVTool.h"
#include "core/ViewFramework/ProgressView.h"

TToolResyncAction::TToolResyncAction(ICommunicator* communicator, TProgressView* progressView, TQVTool* tool)
    : ICommAction(communicator, progressView, tool)
{
}

TToolResyncAction::TToolResyncAction(const TToolResyncAction& other) = default;

TToolResyncAction::~TToolResyncAction() = default;

ICommAction* TToolResyncAction::Clone() const { return new TToolResyncAction(*this); }

// Neither argument is looked at, so the action can also be started during a survey or a
// measurement.
bool TToolResyncAction::CanExecute(TQVTool*, TProgressView*) { return true; }

bool TToolResyncAction::Execute()
{
    if (!Communicator() || !ProgressView() || !Tool()) return false;
    const bool done = Resync(*Communicator(), *Tool(), *ProgressView(), SoftwareLog());
    ProgressView()->Finish(done ? "Resynchronized with tool." : "Unable to resynchronize with tool.");
    return done;
}

bool TToolResyncAction::Resync(ICommunicator& communicator, TQVTool& tool, TProgressView& progressView, TLogFile& log)
{
    return TConnectionManager::Resynchronize(communicator, tool, progressView, log, LogSource);
}
