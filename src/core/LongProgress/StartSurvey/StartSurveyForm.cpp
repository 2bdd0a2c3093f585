#include "LongProgress/StartSurvey/StartSurveyForm.h"

#include "Connections/Communicator.h"
#include "Connections/ConnectionState.h"
#include "LongProgress/StartSurvey/StartSurveyThread.h"
#include "Logging/LogManager.h"
#include "Tool/QVTool.h"

TStartSurveyForm::TStartSurveyForm(bool wireline, TSettingsManager& settings, TQVTool& tool,
                                   ICommunicator& communicator)
    : TStartSurveyForm(wireline, settings, tool, communicator, TLogManager::Instance().SoftwareLog(),
                       TLogManager::Instance().PacketsLog())
{
}

TStartSurveyForm::TStartSurveyForm(bool wireline, TSettingsManager& settings, TQVTool& tool,
                                   ICommunicator& communicator, TLogFile& softwareLog, TLogFile& packetsLog)
    : TLongProgress(softwareLog), Comm(communicator), Software(softwareLog), Packets(packetsLog),
      SettingsManager(settings), QVTool(tool), Wireline(wireline)
{
    SetCaption("Start Survey");
}

bool TStartSurveyForm::Run()
{
    return RunWorker([this] { return std::make_unique<TStartSurveyThread>(*this); },
                     [this] { return QVTool.IsInSurvey(); }, "Survey started.", "Survey not started.");
}

void TStartSurveyForm::Stop() { Comm.ConnectionState().SetOverrideCancel(true); }
