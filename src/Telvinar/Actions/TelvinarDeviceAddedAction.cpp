/*
 * Counts down, then tries to connect and reports the outcome.
 */
#include "Telvinar/Actions/TelvinarDeviceAddedAction.h"

#include "Telvinar/Connection/Connections.h"
#include "core/ViewFramework/ProgressView.h"

namespace Telvinar {

TDeviceAddedAction::TDeviceAddedAction(TConnections& connections, TProgressView& progressView)
    : ICommAction(connections.GetCommunicator(), progressView), Connections(connections)
{
}

bool TDeviceAddedAction::ConnectNewDevice()
{
    Progress().Countdown(WaitSeconds, "Waiting for device to connect.");
    // The communicator is fetched again after EnsureConnected, not taken from Comm(), which was
    // set at construction; it is asked only when EnsureConnected succeeded.
    const bool connected = Connections.EnsureConnected() && Connections.GetCommunicator()->bIsConnected();
    Progress().Finish(connected ? "Connected." : "Could Not Connect.");
    return connected;
}

}  // namespace Telvinar
