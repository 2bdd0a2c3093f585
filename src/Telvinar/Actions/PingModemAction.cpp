/*
 * Pings one modem, picked by the Uphole flag, and hands the ping to ReportStep with the texts for
 * either outcome.
 */
#include "Telvinar/Actions/PingModemAction.h"

#include "core/Connections/Communicator.h"
#include "core/Connections/ConnectionState.h"
#include "core/Connections/ModemCommunicator.h"

namespace Telvinar {

TPingModemAction::TPingModemAction(std::shared_ptr<ICommunicator> communicator, TProgressView& progressView)
    : ICommAction(std::move(communicator), progressView)
{
}

bool TPingModemAction::Execute()
{
    // Held by reference: the ping works on the modem object of the link's connection state, not on
    // a copy of it.
    TModemCommunicator& modem = Comm().ConnectionState().ModemCommunicator();
    if (Uphole)
        return ReportStep("Pinging UH Modem.", [&] { return TModemCommunicator::PingUH(modem, Comm()); },
                          "UH Modem is active.", "No response from UH Modem.");
    return ReportStep("Pinging DH Modem.", [&] { return TModemCommunicator::PingDH(modem, Comm()); },
                      "DH Modem is active.", "No response from DH Modem.");
}

}  // namespace Telvinar
