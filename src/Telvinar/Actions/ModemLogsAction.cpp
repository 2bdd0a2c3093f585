/*
 * Fetches the modem log by handing SaveModemLogToZip to ReportStep, with the texts for the start,
 * the success and the failure; Execute returns what ReportStep gives.
 */
#include "Telvinar/Actions/ModemLogsAction.h"

#include "Telvinar/Commander/TelvinarModemCommander.h"

namespace Telvinar {

TModemLogsAction::TModemLogsAction(std::shared_ptr<ICommunicator> communicator, TProgressView& progressView)
    : ICommAction(std::move(communicator), progressView)
{
}

bool TModemLogsAction::Execute()
{
    return ReportStep("Getting modem log.", [this] { return SaveModemLogToZip(Comm(), &Progress()); }, "Modem Logs retrieved.",
                      "Could not get modem logs.");
}

}  // namespace Telvinar
