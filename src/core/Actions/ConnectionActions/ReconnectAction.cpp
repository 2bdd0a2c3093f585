/*
 * Opens the action's link if it is closed and reports whether it is open afterwards. Execute
 * checks its pointers, leaves the test, the opening and the logging to the static Reconnect, then
 * writes the closing progress line. A link found open counts as success and only leaves a warning
 * in the log.
 */
#include "core/Actions/ConnectionActions/ReconnectAction.h"

#include "core/Connections/Communicator.h"
#include "core/Logging/LogFile.h"
#include "core/ViewFramework/ProgressView.h"

TReconnectAction::TReconnectAction(ICommunicator* communicator, TProgressView* progressView, TQVTool* tool)
    : ICommAction(communicator, progressView, tool)
{
}

TReconnectAction::TReconnectAction(const TReconnectAction& other) = default;

TReconnectAction::~TReconnectAction() = default;

bool TReconnectAction::CanExecute(TQVTool*, TProgressView*) { return true; }

ICommAction* TReconnectAction::Clone() const { return new TReconnectAction(*this); }

bool TReconnectAction::Execute()
{
    // Reconnect takes both by reference, so a null pointer ends the action here, before anything
    // is opened or logged.
    if (!Communicator() || !ProgressView()) return false;
    const bool open = Reconnect(*Communicator(), *ProgressView(), SoftwareLog());
    ProgressView()->Finish(open ? "Connection established." : "Connection failed to complete.");
    return open;
}

bool TReconnectAction::Reconnect(ICommunicator& communicator, TProgressView&, TLogFile& log)
{
    log.Info("Reconnect Tool", LogSource, __LINE__);
    if (communicator.bIsConnected()) {
        log.Warn("Tool Already Connected", LogSource, __LINE__);
        return true;
    }
    // Only a link that really opened counts as reconnected.
    if (!communicator.bConnect()) {
        log.Warn("Tool Not Reconnected", LogSource, __LINE__);
        return false;
    }
    log.Info("Tool Reconnected", LogSource, __LINE__);
    return true;
}
