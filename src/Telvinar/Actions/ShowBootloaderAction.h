#pragma once
// The firmware window, shown modally on the user-interface thread while the modem
// thread waits, so no other command touches the link meanwhile. No
// progress line of its own.
#include "ModemThread/CommAction.h"

namespace Telvinar {

class TConnections;

class TShowBootloaderAction : public ICommAction {
public:
    TShowBootloaderAction(TConnections& connections, TProgressView& progressView);
    bool Execute() override { return ShowDialog(); }
    ICommAction* Clone() const override { return new TShowBootloaderAction(*this); }

    // False when the window could not be shown (none installed, or closing).
    bool ShowDialog();

private:
    TConnections& Connections;
};

}  // namespace Telvinar
