#pragma once
// A ping of the uphole modem (unless told otherwise) or the downhole one.
#include "Telvinar/ModemThread/CommAction.h"

namespace Telvinar {

class TPingModemAction : public ICommAction {
public:
    TPingModemAction(std::shared_ptr<ICommunicator> communicator, TProgressView& progressView);
    bool Execute() override;
    ICommAction* Clone() const override { return new TPingModemAction(*this); }

    void SelectUH() { Uphole = true; }
    void SelectDH() { Uphole = false; }
    bool IsUH() const { return Uphole; }

private:
    bool Uphole = true;
};

}  // namespace Telvinar
