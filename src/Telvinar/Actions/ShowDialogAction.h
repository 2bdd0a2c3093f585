#pragma once
// A window shown modally on the user-interface thread while the modem
// thread waits, so no other command touches the link meanwhile. No progress
// line of its own. The base of the attenuation and firmware window commands.
#include "Telvinar/ModemThread/CommAction.h"

namespace Telvinar {

class TConnections;

class TShowDialogAction : public ICommAction {
public:
    using TShow = bool (*)(TConnections& connections);

    TShowDialogAction(TConnections& connections, TProgressView& progressView, TShow show);
    bool Execute() override { return ShowDialog(); }

    // False when the window could not be shown (none installed, or closing).
    bool ShowDialog();

protected:
    TConnections& Links() const { return Connections; }

private:
    TConnections& Connections;
    TShow Show;
};

}  // namespace Telvinar
