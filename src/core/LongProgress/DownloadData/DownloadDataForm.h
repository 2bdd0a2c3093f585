#pragma once
// The memory download as a long operation: the worker TDownloadDataThread
// reads the survey stored in an idle tool, adds its stations to the open
// survey document and saves the survey file, while the window shows its
// steps. The survey data dump action creates it for the tool thread's link.
#include <atomic>
#include <string>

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
    // A download that found only some of its time/depth entries, or found
    // readings the survey held already, stays on screen with its count.
    bool KeepOpenAfterSuccess() const override { return !Shortfall.empty() || !Held.empty(); }

    TSurveyData& SurveyData() { return Survey; }
    IDepthPresenter& DepthPresenter() { return Depth; }
    // The worker's outcome, set as it ends.
    void SetDownloaded(bool downloaded) { Downloaded = downloaded; }
    // Worker: the count of a download that did not find every entry, e.g.
    // "0 of 3 entries found.". Read once the worker has ended.
    void SetShortfall(const std::string& text) { Shortfall = text; }
    const std::string& ShortfallText() const { return Shortfall; }
    // Worker: how many readings the survey held already, e.g. "3 stations
    // were already in the survey: not added again.". Read once it has ended.
    void SetHeld(const std::string& text) { Held = text; }
    const std::string& HeldText() const { return Held; }
    // The last run's outcome, once it has ended: false also when it was stopped.
    bool Succeeded() const { return Downloaded; }

private:
    TSurveyData& Survey;
    IDepthPresenter& Depth;
    std::atomic<bool> Downloaded{false};
    std::string Shortfall;
    std::string Held;
};
