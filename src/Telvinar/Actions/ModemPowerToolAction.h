#pragma once
// Tool power on or off (on unless told otherwise): the downhole modem's
// power to the tool. A tool whose power went off no longer counts as
// answering: its last check is void until the next one; a tool whose power
// came on is checked at once.
#include "Telvinar/ModemThread/CommAction.h"

namespace Telvinar {

class TToolDetails;

class TModemPowerToolAction : public ICommAction {
public:
    // `tool`: what the last tool check found (may be null).
    TModemPowerToolAction(std::shared_ptr<ICommunicator> communicator, TProgressView& progressView,
                          TToolDetails* tool = nullptr);
    bool Execute() override;
    ICommAction* Clone() const override { return new TModemPowerToolAction(*this); }

    void SelectOn() { On = true; }
    void SelectOff() { On = false; }
    bool IsOn() const { return On; }

    bool TurnToolPowerOn();
    bool TurnToolPowerOff();

private:
    bool On = true;
    TToolDetails* Tool = nullptr;
};

}  // namespace Telvinar
