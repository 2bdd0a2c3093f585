/*
 * Holds the wanted tool power level until Execute reads it, so a level has to be selected before
 * the command runs. Clone copies the selection too, and a later Select call on one object leaves
 * the other unchanged.
 */
#pragma once
// The tool power level, 12 V (unless told otherwise) or 26 V.
#include "Telvinar/ModemThread/CommAction.h"

namespace Telvinar {

class TModemPowerLevelAction : public ICommAction {
public:
    TModemPowerLevelAction(std::shared_ptr<ICommunicator> communicator, TProgressView& progressView);
    bool Execute() override;
    ICommAction* Clone() const override { return new TModemPowerLevelAction(*this); }

    void Select12V() { Level = Level12V; }
    void Select26V() { Level = Level26V; }
    bool Is12V() const { return Level == Level12V; }
    bool Is26V() const { return Level == Level26V; }

private:
    static constexpr int Level12V = 0;
    static constexpr int Level26V = 1;
    int Level = Level12V;
};

}  // namespace Telvinar
