#pragma once
// The firmware window, shown modally from the modem thread.
#include "Telvinar/Actions/ShowDialogAction.h"

namespace Telvinar {

class TShowBootloaderAction : public TShowDialogAction {
public:
    TShowBootloaderAction(TConnections& connections, TProgressView& progressView);
    ICommAction* Clone() const override { return new TShowBootloaderAction(*this); }
};

}  // namespace Telvinar
