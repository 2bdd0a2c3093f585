/*
 * Closes the link after its serial device was pulled out, unless the link uses another port by
 * then. Execute compares the port name stored at construction with that of the manager's current
 * communicator, and disconnects only on a match.
 */
#include "core/Actions/ConnectionActions/PortRemovedAction.h"

#include "core/Connections/Communicator.h"
#include "core/Logging/LogFile.h"
#include "core/QVCommunicators/ConnectionManager.h"
#include "core/ViewFramework/ProgressView.h"

TPortRemovedAction::TPortRemovedAction(TConnectionManager& manager, const std::string& portName,
                                       TProgressView* progressView, TQVTool* tool, std::function<void()> refreshViews)
    : ICommAction(&manager.GetCommunicator(), progressView, tool), Manager(manager), PortName(portName),
      RefreshViews(std::move(refreshViews))
{
}

TPortRemovedAction::TPortRemovedAction(const TPortRemovedAction& other) = default;

TPortRemovedAction::~TPortRemovedAction() = default;

bool TPortRemovedAction::CanExecute(TQVTool*, TProgressView*) { return true; }

ICommAction* TPortRemovedAction::Clone() const { return new TPortRemovedAction(*this); }

bool TPortRemovedAction::Execute()
{
    // Asked of the manager anew, as the communicator given to the base class may have been
    // replaced since. If COM3 was removed and COM5 is now in use, the names differ and nothing is
    // closed.
    ICommunicator& communicator = Manager.GetCommunicator();
    // Another link chosen since the device went away: leave it alone.
    if (communicator.PortName() != PortName) {
        SoftwareLog().Info("Removed Device No Longer In Use: " + PortName, LogSource, __LINE__);
        return false;
    }
    if (ProgressView()) ProgressView()->Finish("Disconnected");
    Manager.Disconnect();
    if (RefreshViews) RefreshViews();
    return true;
}
