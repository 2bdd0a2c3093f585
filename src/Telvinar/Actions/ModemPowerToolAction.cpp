#include "Actions/ModemPowerToolAction.h"

#include "Commander/Modemcommander.h"

namespace Telvinar {

TModemPowerToolAction::TModemPowerToolAction(std::shared_ptr<ICommunicator> communicator, TProgressView& progressView)
    : ICommAction(std::move(communicator), progressView)
{
}

bool TModemPowerToolAction::Execute() { return On ? TurnToolPowerOn() : TurnToolPowerOff(); }

bool TModemPowerToolAction::TurnToolPowerOn()
{
    return ReportStep("Turning tool power on.", [this] { return ToolPowerOn(Comm(), Progress()); },
                      "Tool power turned on.", "Could not turn on tool power.");
}

bool TModemPowerToolAction::TurnToolPowerOff()
{
    return ReportStep("Turning tool power off.", [this] { return ToolPowerOff(Comm(), Progress()); },
                      "Tool power turned off.", "Could not turn off tool power.");
}

}  // namespace Telvinar
