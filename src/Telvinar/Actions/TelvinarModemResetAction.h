#pragma once
// Sleep and wake of the modems.
#include "Telvinar/ModemThread/CommAction.h"

namespace Telvinar {

class TModemResetAction : public ICommAction {
public:
    TModemResetAction(std::shared_ptr<ICommunicator> communicator, TProgressView& progressView);
    bool Execute() override;
    ICommAction* Clone() const override { return new TModemResetAction(*this); }
};

}  // namespace Telvinar
