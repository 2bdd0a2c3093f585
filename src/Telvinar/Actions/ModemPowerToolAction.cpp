#include "Telvinar/Actions/ModemPowerToolAction.h"

#include "Telvinar/Actions/TelvinarToolDigestAction.h"
#include "Telvinar/Commander/TelvinarModemCommander.h"
#include "Telvinar/presenters/ToolDetails.h"
#include "core/Connections/Communicator.h"
#include "core/Connections/ConnectionState.h"
#include "core/Connections/ModemCommunicator.h"

namespace Telvinar {

TModemPowerToolAction::TModemPowerToolAction(std::shared_ptr<ICommunicator> communicator, TProgressView& progressView,
                                             TToolDetails* tool)
    : ICommAction(std::move(communicator), progressView), Tool(tool)
{
}

bool TModemPowerToolAction::Execute() { return On ? TurnToolPowerOn() : TurnToolPowerOff(); }

bool TModemPowerToolAction::TurnToolPowerOn()
{
    const bool on = ReportStep("Turning tool power on.", [this] { return ToolPowerOn(Comm(), Progress()); },
                               "Tool power turned on.", "Could not turn on tool power.");
    // The tool box shows the powered tool at once: its digest is asked for
    // now, as Check Tool would. Whether it answers is the box's news; the
    // power itself did come on.
    if (on && Tool && Comm().ConnectionState().ModemCommunicator().IsToolPowerOn())
        (void)CheckToolDigest(Comm(), Progress(), *Tool, TToolDigestAction::Tries);
    return on;
}

bool TModemPowerToolAction::TurnToolPowerOff()
{
    const bool off = ReportStep("Turning tool power off.", [this] { return ToolPowerOff(Comm(), Progress()); },
                                "Tool power turned off.", "Could not turn off tool power.");
    // The downhole modem's status, just read, says the tool has no power.
    if (off && Tool && !Comm().ConnectionState().ModemCommunicator().IsToolPowerOn()) Tool->SetActive(false);
    return off;
}

}  // namespace Telvinar
