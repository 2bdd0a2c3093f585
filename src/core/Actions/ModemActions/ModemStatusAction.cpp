/*
 * Binds the shared modem sequence to the status reading and its texts. Both the permission check
 * and the run take their wording from TextsStatus, and the result of RunModemSequence is returned
 * unchanged.
 */
#include "core/Actions/ModemActions/ModemStatusAction.h"

#include "core/Actions/ModemActions/ModemSequence.h"
#include "core/Connections/ModemCommunicator.h"

namespace {

// Filled by position: refusal, success line, success log, failure line, failure log, log source. A
// new field in TModemSequenceTexts must keep this order valid.
const TModemSequenceTexts TextsStatus = {"Can't get modem status during a measurement.", "Modem status received.", "Received Modem Status", "Could not get modem status.", "No Modem Status", TModemStatusAction::LogSource};

}  // namespace

TModemStatusAction::TModemStatusAction(ICommunicator* communicator, TProgressView* progressView, TQVTool* tool)
    : ICommAction(communicator, progressView, tool)
{
}

TModemStatusAction::TModemStatusAction(const TModemStatusAction& other) = default;

TModemStatusAction::~TModemStatusAction() = default;

bool TModemStatusAction::CanExecute(TQVTool* tool, TProgressView* progressView)
{
    return ModemSequenceAllowed(tool, progressView, TextsStatus);
}

ICommAction* TModemStatusAction::Clone() const { return new TModemStatusAction(*this); }

bool TModemStatusAction::Execute()
{
    // GetModemStatus takes references, so null pointers have to be turned away first.
    if (!Communicator() || !ProgressView()) return false;
    return GetModemStatus(*Communicator(), *ProgressView(), SoftwareLog());
}

bool TModemStatusAction::GetModemStatus(ICommunicator& communicator, TProgressView& progressView, TLogFile& log)
{
    return RunModemSequence(communicator, progressView, log, TModemCommunicator::bReadStatus, TextsStatus);
}
