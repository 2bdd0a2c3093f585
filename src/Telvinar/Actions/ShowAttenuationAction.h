#pragma once
// The attenuation dialog, shown modally from the modem thread.
#include "Actions/ShowDialogAction.h"

namespace Telvinar {

class TShowAttenuationAction : public TShowDialogAction {
public:
    TShowAttenuationAction(TConnections& connections, TProgressView& progressView);
    ICommAction* Clone() const override { return new TShowAttenuationAction(*this); }
};

}  // namespace Telvinar
