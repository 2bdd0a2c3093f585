/*
 * Fits the shared long-operation run to the survey start: it names the window and supplies the
 * worker, the test of success and the closing texts.
 */
#include "core/LongProgress/StartSurvey/StartSurveyForm.h"

#include "core/Logging/LogManager.h"
#include "core/LongProgress/StartSurvey/StartSurveyThread.h"
#include "core/Tool/QVTool.h"

TStartSurveyForm::TStartSurveyForm(bool wireline, TSettingsManager& settings, TQVTool& tool,
                                   ICommunicator& communicator)
    : TStartSurveyForm(wireline, settings, tool, communicator, TLogManager::Instance().SoftwareLog(),
                       TLogManager::Instance().PacketsLog())
{
}

TStartSurveyForm::TStartSurveyForm(bool wireline, TSettingsManager& settings, TQVTool& tool,
                                   ICommunicator& communicator, TLogFile& softwareLog, TLogFile& packetsLog)
    : TToolOperation(settings, tool, communicator, softwareLog, packetsLog), Wireline(wireline)
{
    SetCaption("Start Survey");
    SetStopCaption("Stop Starting Survey");
}

bool TStartSurveyForm::Run()
{
    // Creating the worker already starts it. Execute drops the result of its StartSurvey, so
    // success is judged from the tool record, which the worker marks only after the tool has
    // confirmed.
    return RunWorker([this] { return std::make_unique<TStartSurveyThread>(*this); },
                     [this] { return Tool().IsInSurvey(); }, "Survey started.", "Survey not started.");
}
