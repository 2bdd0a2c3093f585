/*
 * Runs a data download as a long operation on a tool that is already connected. Run clears the
 * results, starts the worker, and takes success from the Downloaded flag.
 */
#include "core/LongProgress/DownloadData/DownloadDataForm.h"

#include "core/Logging/LogManager.h"
#include "core/LongProgress/DownloadData/DownloadDataThread.h"

TDownloadDataForm::TDownloadDataForm(IDepthPresenter& depth, TSurveyData& survey, TSettingsManager& settings,
                                     TQVTool& tool, ICommunicator& communicator)
    : TDownloadDataForm(depth, survey, settings, tool, communicator, TLogManager::Instance().SoftwareLog(),
                        TLogManager::Instance().PacketsLog())
{
}

// The shorter constructor delegates here with the log manager's logs, so the captions are set in
// one place.
TDownloadDataForm::TDownloadDataForm(IDepthPresenter& depth, TSurveyData& survey, TSettingsManager& settings,
                                     TQVTool& tool, ICommunicator& communicator, TLogFile& softwareLog,
                                     TLogFile& packetsLog)
    : TToolOperation(settings, tool, communicator, softwareLog, packetsLog), Survey(survey), Depth(depth)
{
    SetCaption("Download Data");
    SetStopCaption("Stop Downloading");
}

bool TDownloadDataForm::Run()
{
    // Cleared before the worker exists: a true left from an earlier run would report a failed
    // download as done.
    Downloaded = false;
    Shortfall.clear();
    Held.clear();
    return RunWorker([this] { return std::make_unique<TDownloadDataThread>(*this); },
                     [this] { return Downloaded.load(); }, "Data downloaded.", "Could not download data.");
}
