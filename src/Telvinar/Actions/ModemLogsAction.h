#pragma once
// The uphole modem's communication log, saved and packed with the program's logs.
#include "Telvinar/ModemThread/CommAction.h"

namespace Telvinar {

class TModemLogsAction : public ICommAction {
public:
    TModemLogsAction(std::shared_ptr<ICommunicator> communicator, TProgressView& progressView);
    bool Execute() override;
    ICommAction* Clone() const override { return new TModemLogsAction(*this); }
};

}  // namespace Telvinar
