#pragma once
// The survey start as a long operation: the worker TStartSurveyThread brings
// an idle tool into a wireline or memory survey while the window shows its
// steps. The start-survey action creates it for the tool thread's link.
#include "LongProgress/LongProgress.h"

class ICommunicator;
class TLogFile;
class TQVTool;
class TSettingsManager;

class TStartSurveyForm : public TLongProgress {
public:
    // Logs to the log manager's software and packets logs.
    TStartSurveyForm(bool wireline, TSettingsManager& settings, TQVTool& tool, ICommunicator& communicator);
    TStartSurveyForm(bool wireline, TSettingsManager& settings, TQVTool& tool, ICommunicator& communicator,
                     TLogFile& softwareLog, TLogFile& packetsLog);

    // Success when the program's record of the tool says a survey runs.
    bool Run() override;
    // Raises the link's stop flag: the worker's reads end empty, its sends are refused.
    void Stop() override;

    ICommunicator& Communicator() { return Comm; }
    TLogFile& SoftwareLogFile() { return Software; }
    TLogFile& PacketsLogFile() { return Packets; }
    TSettingsManager& Settings() { return SettingsManager; }
    TQVTool& Tool() { return QVTool; }
    bool IsWireline() const { return Wireline; }

private:
    ICommunicator& Comm;
    TLogFile& Software;
    TLogFile& Packets;
    TSettingsManager& SettingsManager;
    TQVTool& QVTool;
    bool Wireline;
};
