#include "Actions/ModemLogsAction.h"

#include "Commander/Modemcommander.h"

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
