/*
 * Sends the stored byte over the link in a single attempt and reports whether it went out. Execute
 * checks its pointers and hands them to the static SendChar, which needs no action object. A
 * failure leaves a progress line and a log entry, a success only a progress line.
 */
#include "core/Actions/ConnectionActions/SendCharAction.h"

#include "core/Connections/Communicator.h"
#include "core/Logging/LogFile.h"
#include "core/ViewFramework/ProgressView.h"

TSendCharAction::TSendCharAction(ICommunicator* communicator, TProgressView* progressView, std::uint8_t byte,
                                 TQVTool* tool)
    : ICommAction(communicator, progressView, tool), Byte(byte)
{
}

TSendCharAction::TSendCharAction(const TSendCharAction& other) = default;

TSendCharAction::~TSendCharAction() = default;

bool TSendCharAction::CanExecute(TQVTool*, TProgressView*) { return true; }

ICommAction* TSendCharAction::Clone() const { return new TSendCharAction(*this); }

bool TSendCharAction::Execute()
{
    if (!Communicator() || !ProgressView()) return false;
    return SendChar(*Communicator(), Byte, *ProgressView(), SoftwareLog());
}

bool TSendCharAction::SendChar(ICommunicator& communicator, std::uint8_t byte, TProgressView& progressView,
                               TLogFile& log)
{
    // The result covers the sending alone; no reply is read here.
    if (communicator.bTxChar(byte)) {
        progressView.Finish("Sent char.");
        return true;
    }
    progressView.Finish("Failed to send char. Make sure connected.");
    log.Error("Failed To Send Char", LogSource, __LINE__);
    return false;
}
