/*
 * Runs the auto-connect window on the user-interface thread and reports afterwards whether a link
 * is open. Execute hands over to RunAutoConnect, which derived actions can call as well, and this
 * passes the manager and the tool to the static ShowAutoConnectForm. The result is taken from the
 * link and not from the window, so a window that was not shown still gives true when a link is
 * already open.
 */
#include "core/Actions/ConnectionActions/AutoConnectAction.h"

#include "core/Connections/Communicator.h"
#include "core/Logging/LogFile.h"
#include "core/LongProgress/AutoConnect/AutoConnectForm.h"
#include "core/LongProgress/LongProgressHost.h"
#include "core/QVCommunicators/ConnectionManager.h"
#include "core/ViewFramework/ProgressView.h"
#include "platform/UiServices.h"

TAutoConnectAction::TAutoConnectAction(TConnectionManager& manager, TProgressView* progressView, TQVTool* tool)
    : IQVToolCommAction(&manager.GetCommunicator(), progressView, tool), Manager(manager)
{
}

TAutoConnectAction::TAutoConnectAction(const TAutoConnectAction& other) = default;

TAutoConnectAction::~TAutoConnectAction() = default;

bool TAutoConnectAction::CanExecute(TQVTool*, TProgressView*) { return true; }

ICommAction* TAutoConnectAction::Clone() const { return new TAutoConnectAction(*this); }

bool TAutoConnectAction::Execute() { return RunAutoConnect(); }

bool TAutoConnectAction::RunAutoConnect()
{
    if (ProgressView()) ProgressView()->Start("Starting auto-connect.");
    SoftwareLog().Info("Starting Auto-Connect", LogSource, __LINE__);
    // The lambda below borrows this reference, so the synchronised call has to finish before this
    // function returns.
    TQVTool& tool = GetQVTool();
    (void)qvp::RunOnUiThread([&] { ShowAutoConnectForm(Manager, tool); });
    // The window may have switched the link: ask the manager's current one.
    const bool up = Manager.GetCommunicator().bIsConnected();
    if (ProgressView()) ProgressView()->Finish(up ? "Finished auto-connect." : "Auto-Connect failed.");
    return up;
}

void TAutoConnectAction::ShowAutoConnectForm(TConnectionManager& manager, TQVTool& tool)
{
    TAutoConnectForm form(tool, manager, manager.SoftwareLogFile(), manager.PacketsLogFile(), manager.DataFolder());
    form.WatchDevices(manager.DeviceWatcher());
    if (!ILongProgressHost::Show(form)) manager.SoftwareLogFile().Warn("Auto-Connect Window Not Shown", LogSource, __LINE__);
}
