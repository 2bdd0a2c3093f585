#pragma once
// The window's Connect: the USB device search, and the connection dialog
// when it finds nothing; nothing when the link is open already.
#include "Telvinar/ModemThread/CommAction.h"

namespace Telvinar {

class TConnections;

class TConnectAction : public ICommAction {
public:
    TConnectAction(TConnections& connections, TProgressView& progressView);
    bool Execute() override { return OpenConnection(); }
    ICommAction* Clone() const override { return new TConnectAction(*this); }

    bool OpenConnection();

private:
    TConnections& Connections;
};

}  // namespace Telvinar
