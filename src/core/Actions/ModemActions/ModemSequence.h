#pragma once
// The one pattern of the two modem actions: refused during a measurement,
// nothing sent on a direct link, then the sequence with its closing lines
// and log lines.
#include <string>

class ICommunicator;
class TLogFile;
class TProgressView;
class TQVTool;

struct TModemSequenceTexts {
    const char* Refusal;
    const char* SuccessLine;
    const char* SuccessLog;
    const char* FailureLine;
    const char* FailureLog;
    const char* LogSource;
};

bool ModemSequenceAllowed(TQVTool* tool, TProgressView* progressView, const TModemSequenceTexts& texts);
bool RunModemSequence(ICommunicator& communicator, TProgressView& progressView, TLogFile& log,
                      bool (*sequence)(ICommunicator&, TProgressView&), const TModemSequenceTexts& texts);
