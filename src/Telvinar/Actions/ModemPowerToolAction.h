#pragma once
// Tool power on or off (on unless told otherwise): the downhole modem's
// power to the tool.
#include "ModemThread/CommAction.h"

namespace Telvinar {

class TModemPowerToolAction : public ICommAction {
public:
    TModemPowerToolAction(std::shared_ptr<ICommunicator> communicator, TProgressView& progressView);
    bool Execute() override;
    ICommAction* Clone() const override { return new TModemPowerToolAction(*this); }

    void SelectOn() { On = true; }
    void SelectOff() { On = false; }
    bool IsOn() const { return On; }

    bool TurnToolPowerOn();
    bool TurnToolPowerOff();

private:
    bool On = true;
};

}  // namespace Telvinar
