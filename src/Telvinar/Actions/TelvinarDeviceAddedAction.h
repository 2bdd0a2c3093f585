#pragma once
// Queued when a serial device was plugged in while the link was closed:
// gives the device five seconds, then runs the USB device search (and the
// connection dialog when that finds nothing).
#include "Telvinar/ModemThread/CommAction.h"

namespace Telvinar {

class TConnections;

class TDeviceAddedAction : public ICommAction {
public:
    static constexpr int WaitSeconds = 5;

    TDeviceAddedAction(TConnections& connections, TProgressView& progressView);
    bool Execute() override { return ConnectNewDevice(); }
    ICommAction* Clone() const override { return new TDeviceAddedAction(*this); }

    bool ConnectNewDevice();

private:
    TConnections& Connections;
};

}  // namespace Telvinar
