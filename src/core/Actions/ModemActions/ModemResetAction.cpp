/*
 * Binds the shared modem sequence to the reset function and its texts. CanExecute and ResetModem
 * both pass TextsReset, so the refusal and the closing lines come from one table.
 */
#include "core/Actions/ModemActions/ModemResetAction.h"

#include "core/Actions/ModemActions/ModemSequence.h"
#include "core/Connections/ModemCommunicator.h"

namespace {

// Filled by position, in the order of the fields in TModemSequenceTexts. They are all plain
// character pointers, so two swapped texts would still compile.
const TModemSequenceTexts TextsReset = {"Can't reset modem during a measurement.", "Modem has reset.", "Modem Reset", "Could not reset modem.", "No Modem Reset", TModemResetAction::LogSource};

}  // namespace

TModemResetAction::TModemResetAction(ICommunicator* communicator, TProgressView* progressView, TQVTool* tool)
    : ICommAction(communicator, progressView, tool)
{
}

TModemResetAction::TModemResetAction(const TModemResetAction& other) = default;

TModemResetAction::~TModemResetAction() = default;

bool TModemResetAction::CanExecute(TQVTool* tool, TProgressView* progressView)
{
    return ModemSequenceAllowed(tool, progressView, TextsReset);
}

ICommAction* TModemResetAction::Clone() const { return new TModemResetAction(*this); }

bool TModemResetAction::Execute()
{
    // ResetModem takes references, so null pointers have to be turned away first.
    if (!Communicator() || !ProgressView()) return false;
    return ResetModem(*Communicator(), *ProgressView(), SoftwareLog());
}

bool TModemResetAction::ResetModem(ICommunicator& communicator, TProgressView& progressView, TLogFile& log)
{
    return RunModemSequence(communicator, progressView, log, TModemCommunicator::bResetModem, TextsReset);
}
