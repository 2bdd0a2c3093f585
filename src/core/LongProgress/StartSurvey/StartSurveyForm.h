#pragma once
// The survey start as a long operation: the worker TStartSurveyThread brings
// an idle tool into a wireline or memory survey while the window shows its
// steps. The start-survey action creates it for the tool thread's link.
#include "core/LongProgress/ToolOperation.h"

class TStartSurveyForm : public TToolOperation {
public:
    // Logs to the log manager's software and packets logs.
    TStartSurveyForm(bool wireline, TSettingsManager& settings, TQVTool& tool, ICommunicator& communicator);
    TStartSurveyForm(bool wireline, TSettingsManager& settings, TQVTool& tool, ICommunicator& communicator,
                     TLogFile& softwareLog, TLogFile& packetsLog);

    // Success when the program's record of the tool says a survey runs.
    bool Run() override;

    bool IsWireline() const { return Wireline; }

private:
    bool Wireline;
};
