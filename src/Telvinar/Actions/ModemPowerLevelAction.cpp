/*
 * Switches the tool power to the level selected beforehand, handing the commander's call for that
 * level to ReportStep, whose result Execute returns.
 */
#include "Telvinar/Actions/ModemPowerLevelAction.h"

#include "Telvinar/Commander/TelvinarModemCommander.h"

namespace Telvinar {

TModemPowerLevelAction::TModemPowerLevelAction(std::shared_ptr<ICommunicator> communicator, TProgressView& progressView)
    : ICommAction(std::move(communicator), progressView)
{
}

bool TModemPowerLevelAction::Execute()
{
    // Both levels share the outcome texts, so only the opening line tells which level was asked
    // for.
    if (Is26V())
        return ReportStep("Switching tool power to 26 Volts.", [this] { return SetToolPower26V(Comm(), Progress()); },
                          "Tool power switched.", "Could not switch tool power.");
    return ReportStep("Switching tool power to 12 Volts.", [this] { return SetToolPower12V(Comm(), Progress()); },
                      "Tool power switched.", "Could not switch tool power.");
}

}  // namespace Telvinar
