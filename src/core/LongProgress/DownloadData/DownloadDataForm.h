#pragma once
// The memory download as a long operation: the worker TDownloadDataThread
// reads the survey stored in an idle tool, adds its stations to the open
// survey document and saves the survey file, while the window shows its
// steps. The survey data dump action creates it for the tool thread's link.
#include <atomic>

#include "LongProgress/LongProgress.h"

class ICommunicator;
class IDepthPresenter;
class TLogFile;
class TQVTool;
class TSettingsManager;
class TSurveyData;

class TDownloadDataForm : public TLongProgress {
public:
    // Logs to the log manager's software and packets logs.
    TDownloadDataForm(IDepthPresenter& depth, TSurveyData& survey, TSettingsManager& settings, TQVTool& tool,
                      ICommunicator& communicator);
    TDownloadDataForm(IDepthPresenter& depth, TSurveyData& survey, TSettingsManager& settings, TQVTool& tool,
                      ICommunicator& communicator, TLogFile& softwareLog, TLogFile& packetsLog);

    // Success is what the last worker reported.
    bool Run() override;
    // Raises the link's stop flag: the worker's pending read gives up.
    void Stop() override;

    ICommunicator& Communicator() { return Comm; }
    TLogFile& SoftwareLogFile() { return Software; }
    TLogFile& PacketsLogFile() { return Packets; }
    TSettingsManager& Settings() { return SettingsManager; }
    TQVTool& Tool() { return QVTool; }
    TSurveyData& SurveyData() { return Survey; }
    IDepthPresenter& DepthPresenter() { return Depth; }
    // The worker's outcome, set as it ends.
    void SetDownloaded(bool downloaded) { Downloaded = downloaded; }

private:
    ICommunicator& Comm;
    TLogFile& Software;
    TLogFile& Packets;
    TSettingsManager& SettingsManager;
    TQVTool& QVTool;
    TSurveyData& Survey;
    IDepthPresenter& Depth;
    std::atomic<bool> Downloaded{false};
};
