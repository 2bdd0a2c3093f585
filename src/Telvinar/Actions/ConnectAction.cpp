/*
 * Brings up the modem link through the shared connections object, keeping a link that is already
 * open and reporting each outcome to the progress view.
 */
#include "Telvinar/Actions/ConnectAction.h"

#include "Telvinar/Connection/Connections.h"
#include "core/ViewFramework/ProgressView.h"

namespace Telvinar {

TConnectAction::TConnectAction(TConnections& connections, TProgressView& progressView)
    : ICommAction(connections.GetCommunicator(), progressView), Connections(connections)
{
}

bool TConnectAction::OpenConnection()
{
    Progress().Start("Opening connection.");
    bool connected = Connections.GetCommunicator()->bIsConnected();
    if (connected) {
        Progress().Finish("Already connected.");
    } else {
        // Reached only when the communicator reports no link, so an open one is not asked to
        // connect again.
        connected = Connections.EnsureConnected();
        Progress().Finish(connected ? "Connected. Click 'Update Status' to get Modem status." : "Could not connect.");
    }
    Progress().Finish("Done connecting.");
    // True also when the link was already open.
    return connected;
}

}  // namespace Telvinar
