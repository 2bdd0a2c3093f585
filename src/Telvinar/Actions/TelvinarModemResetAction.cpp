/*
 * Hands ResetModem to ReportStep with the texts for the start, the success and the failure, and
 * returns the result ReportStep gives to the caller.
 */
#include "Telvinar/Actions/TelvinarModemResetAction.h"

#include "Telvinar/Commander/TelvinarModemCommander.h"

namespace Telvinar {

TModemResetAction::TModemResetAction(std::shared_ptr<ICommunicator> communicator, TProgressView& progressView)
    : ICommAction(std::move(communicator), progressView)
{
}

bool TModemResetAction::Execute()
{
    return ReportStep("Resetting modem.", [this] { return ResetModem(Comm(), Progress()); }, "Modem reset.",
                      "Could not reset modem.");
}

}  // namespace Telvinar
