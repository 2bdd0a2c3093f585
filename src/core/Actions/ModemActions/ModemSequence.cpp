/*
 * Holds the steps the modem actions share, with the differing parts passed in as a function
 * pointer and a table of texts. RunModemSequence doesn't look for a running measurement itself, so
 * ModemSequenceAllowed has to be asked first.
 */
#include "core/Actions/ModemActions/ModemSequence.h"

#include "core/Connections/Communicator.h"
#include "core/Connections/ConnectionState.h"
#include "core/Connections/ModemCommunicator.h"
#include "core/Logging/LogFile.h"
#include "core/Tool/QVTool.h"
#include "core/ViewFramework/ProgressView.h"

bool ModemSequenceAllowed(TQVTool* tool, TProgressView* progressView, const TModemSequenceTexts& texts)
{
    if (!tool || !tool->IsMeasuring()) return true;
    if (progressView) progressView->Finish(texts.Refusal);
    return false;
}

bool RunModemSequence(ICommunicator& communicator, TProgressView& progressView, TLogFile& log,
                      bool (*sequence)(ICommunicator&, TProgressView&), const TModemSequenceTexts& texts)
{
    TConnectionState& state = communicator.ConnectionState();
    // The tool hangs on the cable end itself: there are no modems to ask.
    if (state.IsDirect()) {
        // True here means that nothing failed, not that a modem answered.
        progressView.Finish("Modem not connected.");
        return true;
    }
    const bool done = sequence(communicator, progressView);
    if (done) {
        progressView.Finish(texts.SuccessLine);
        log.Info(texts.SuccessLog, texts.LogSource, __LINE__);
    } else {
        progressView.Finish(texts.FailureLine);
        log.Warn(texts.FailureLog, texts.LogSource, __LINE__);
    }
    // Read after the sequence so that it can reflect what the modems answered, and logged after a
    // failure too.
    log.Info(state.ModemCommunicator().SummaryText(), texts.LogSource, __LINE__);
    return done;
}
