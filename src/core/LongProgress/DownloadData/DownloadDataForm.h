#pragma once
// The memory download as a long operation: the worker TDownloadDataThread
// reads the survey stored in an idle tool, adds its stations to the open
// survey document and saves the survey file, while the window shows its
// steps. The survey data dump action creates it for the tool thread's link.
#include <atomic>

#include "core/LongProgress/ToolOperation.h"

class IDepthPresenter;
class TSurveyData;

class TDownloadDataForm : public TToolOperation {
public:
    // Logs to the log manager's software and packets logs.
    TDownloadDataForm(IDepthPresenter& depth, TSurveyData& survey, TSettingsManager& settings, TQVTool& tool,
                      ICommunicator& communicator);
    TDownloadDataForm(IDepthPresenter& depth, TSurveyData& survey, TSettingsManager& settings, TQVTool& tool,
                      ICommunicator& communicator, TLogFile& softwareLog, TLogFile& packetsLog);

    // Success is what the last worker reported.
    bool Run() override;

    TSurveyData& SurveyData() { return Survey; }
    IDepthPresenter& DepthPresenter() { return Depth; }
    // The worker's outcome, set as it ends.
    void SetDownloaded(bool downloaded) { Downloaded = downloaded; }

private:
    TSurveyData& Survey;
    IDepthPresenter& Depth;
    std::atomic<bool> Downloaded{false};
};
