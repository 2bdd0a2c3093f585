#pragma once
// A long operation that talks to the tool over the tool thread's link while
// its window is up: what its worker works with, and the Stop that makes
// the worker's pending read give up.
#include "core/LongProgress/LongProgress.h"

class ICommunicator;
class TLogFile;
class TQVTool;
class TSettingsManager;

class TToolOperation : public TLongProgress {
public:
    TToolOperation(TSettingsManager& settings, TQVTool& tool, ICommunicator& communicator, TLogFile& softwareLog,
                   TLogFile& packetsLog);

    // Raises the link's stop flag: the worker's reads end empty, its sends are refused.
    void Stop() override;

    ICommunicator& Communicator() { return Comm; }
    TLogFile& SoftwareLogFile() { return Software; }
    TLogFile& PacketsLogFile() { return Packets; }
    TSettingsManager& Settings() { return SettingsManager; }
    TQVTool& Tool() { return QVTool; }

private:
    ICommunicator& Comm;
    TLogFile& Software;
    TLogFile& Packets;
    TSettingsManager& SettingsManager;
    TQVTool& QVTool;
};
