/*
 * Turns requests to the tool into action objects and puts them in the inherited queue, from which
 * ProcessNext runs one at a time. The Queue methods only build and push, so they return without
 * waiting for the action's result. The connection manager owned here supplies the link; the
 * framing switches and the cancel go straight to it, around the queue. An exception from an action
 * ends in ReportFailure and does not stop the queue.
 */
#include "core/ToolThread/QVToolActions.h"

#include <exception>

#include "core/Actions/ConnectionActions/AutoConnectAction.h"
#include "core/Actions/ConnectionActions/ReconnectAction.h"
#include "core/Actions/ConnectionActions/SendCharAction.h"
#include "core/Actions/ModemActions/ModemResetAction.h"
#include "core/Actions/ModemActions/ModemStatusAction.h"
#include "core/Actions/SurveyActions/AccelDataAction.h"
#include "core/Actions/SurveyActions/LastGyroDataAction.h"
#include "core/Actions/SurveyActions/StartSurveyAction.h"
#include "core/Actions/SurveyActions/StartWirelineMeasurementAction.h"
#include "core/Actions/SurveyActions/StopSurveyAction.h"
#include "core/Actions/SurveyActions/StopWirelineMeasurementAction.h"
#include "core/Actions/SurveyActions/SurveyDataDumpAction.h"
#include "core/Actions/SurveyActions/UpdateSurveySettingsAction.h"
#include "core/Actions/ToolActions/ToolClearFlagsAction.h"
#include "core/Actions/ToolActions/ToolClearMemoryAction.h"
#include "core/Actions/ToolActions/ToolDigestAction.h"
#include "core/Actions/ToolActions/ToolLogAction.h"
#include "core/Actions/ToolActions/ToolResetAction.h"
#include "core/Actions/ToolActions/ToolResyncAction.h"
#include "core/Actions/ToolActions/ToolSendMCProgramAction.h"
#include "core/Actions/ToolActions/ToolSystemInfoAction.h"
#include "core/Connections/Communicator.h"
#include "core/Logging/LogManager.h"
#include "core/MainServices/IMainPresenter.h"
#include "core/Settings/SettingsManager.h"
#include "core/Settings/SurveySettings.h"
#include "core/ViewFramework/ProgressView.h"
#include "platform/UiServices.h"

namespace {
constexpr const char* LogSource = "QVToolThread";
}

TQVToolActions::TQVToolActions(IMainPresenter& main)
    : TQVToolActions(main, TLogManager::Instance().PacketsLog(), TLogManager::Instance().CommunicationLog())
{
}

// The presenter and what it hands out are kept as references, so they must outlive this object.
// Only the connection manager is owned.
TQVToolActions::TQVToolActions(IMainPresenter& main, TLogFile& packetsLog, TLogFile& communicationLog)
    : ICommActionsQueue(&main.GetTool(), &main.GetProgressView()), SurveyData(main.GetSurveyData()),
      MainPresenter(main), SettingsManager(main.GetSettingsManager()), SoftwareLog(main.GetSoftwareLog()),
      Manager(std::make_unique<TConnectionManager>(main.GetProgressView(), main.GetTool(), main.GetDialogs(),
                                                   main.GetSoftwareLog(), packetsLog, communicationLog))
{
    // The lambda captures nothing and works on the manager it is handed, so it does not depend on
    // this object's address.
    Manager->SetAutoConnectShower(
        [](TConnectionManager& manager) { TAutoConnectAction::ShowAutoConnectForm(manager, manager.QVTool()); });
}

TQVToolActions::~TQVToolActions()
{
    // The body uses the manager: it must have ended before the manager goes.
    Terminate();
    // For a TQVToolThread the derived destructor has already stopped and awaited the thread,
    // because the body is an override of that class; here the same is done for the base part.
    WaitFor();
}

bool TQVToolActions::ProcessNext()
{
    // Returning before anything is posted tells Turn that it may wait for work, and spares the
    // views a refresh for nothing.
    if (!HasItems()) return false;
    // The element stays at the front while its clone runs, so a request of
    // the same type counts as queued meanwhile.
    TQVActor running = Front();
    // Both handlers fall through to PopFront. If an exception could leave before the pop, the
    // failed action would still be at the front and would run again on the next turn.
    try {
        running.Run();
    } catch (const std::exception& e) {
        ReportFailure(running.ActionTypeName(), e.what());
    } catch (...) {
        ReportFailure(running.ActionTypeName(), "unknown exception");
    }
    PopFront();
    // Posted after the pop, so it follows a failed action just as it follows a successful one.
    MainPresenter.PostEvent(IMainPresenter::EventRefreshViews);
    return true;
}

void TQVToolActions::ReportFailure(const std::string& what, const std::string& message)
{
    // __LINE__ is the line of this call for every failure, so `what` is the part that tells them
    // apart. With "Measurement Data" and "disk full" the log gets "Exception In Measurement Data:
    // disk full", while the progress view gets only "ERROR: disk full".
    SoftwareLog.Error("Exception In " + what + ": " + message, LogSource, __LINE__);
    QueueProgressView()->Finish("ERROR: " + message);
}

// The communicator is asked from the manager on every call, here and in the framing switches
// below, because an action may have switched the link since the last one. A stored pointer could
// name the old link.
bool TQVToolActions::IsConnected() { return Manager->GetCommunicator().bIsConnected(); }

std::string TQVToolActions::GetConnectionDescription() { return Manager->GetCommunicator().Description(); }

void TQVToolActions::EnableOnesComplement() { Manager->GetCommunicator().EnableOnesComplement(); }

void TQVToolActions::DisableOnesComplement() { Manager->GetCommunicator().DisableOnesComplement(); }

void TQVToolActions::SetAsciiReadMode() { Manager->GetCommunicator().SetReadAscii(); }

void TQVToolActions::SetBinaryReadMode() { Manager->GetCommunicator().SetReadBinary(); }

bool TQVToolActions::IsAsciiReadMode() { return Manager->GetCommunicator().IsReadAscii(); }

void TQVToolActions::QueueSendChar(std::uint8_t byte)
{
    // Built by hand because the byte stands between the progress view and the tool, an argument
    // order QueueToolAction does not produce.
    Push(std::make_unique<TSendCharAction>(&Manager->GetCommunicator(), QueueProgressView(), byte, QueueTool()));
}

template <class TAction>
void TQVToolActions::QueueToolAction()
{
    // The action gets the address of the communicator that is current when it is queued, not when
    // it runs. TAction must have a constructor taking communicator, progress view and tool in this
    // order. The template is defined in this source file, so other source files push their actions
    // directly.
    Push(std::make_unique<TAction>(&Manager->GetCommunicator(), QueueProgressView(), QueueTool()));
}

void TQVToolActions::QueueToolReset() { QueueToolAction<TToolResetAction>(); }
void TQVToolActions::QueueToolResync() { QueueToolAction<TToolResyncAction>(); }
void TQVToolActions::QueueToolDigest() { QueueToolAction<TToolDigestAction>(); }
void TQVToolActions::QueueToolSystemInfo() { QueueToolAction<TToolSystemInfoAction>(); }
void TQVToolActions::QueueClearToolFlags() { QueueToolAction<TToolClearFlagsAction>(); }
void TQVToolActions::QueueClearToolMemory() { QueueToolAction<TToolClearMemoryAction>(); }
void TQVToolActions::QueueToolLog() { QueueToolAction<TToolLogAction>(); }
void TQVToolActions::QueueSendMCProgram() { QueueToolAction<TToolSendMCProgramAction>(); }

void TQVToolActions::QueueStartWirelineMeasurement()
{
    Push(std::make_unique<TStartWirelineMeasurementAction>(*Manager, QueueTool(), MainPresenter,
                                                           QueueProgressView()));
}

void TQVToolActions::QueueAutoWirelineMeasurement()
{
    // The trailing false is the one difference from QueueStartWirelineMeasurement, which leaves
    // that argument out. ProcessMeasurementData comes here in continuous mode.
    Push(std::make_unique<TStartWirelineMeasurementAction>(*Manager, QueueTool(), MainPresenter, QueueProgressView(),
                                                           false));
}

void TQVToolActions::QueueStopWirelineMeasurement() { QueueToolAction<TStopWirelineMeasurementAction>(); }

void TQVToolActions::QueueAccelData()
{
    auto action = std::make_unique<TAccelDataAction>(&Manager->GetCommunicator(), QueueProgressView(), MainPresenter,
                                                     QueueTool());
    // Setting 1 asks with 'a', any other value with 'A'. The choice is made when the request is
    // queued, so a later change of the setting does not alter a waiting request.
    action->SetRequestCharacter(SettingsManager.GetSurveySettings().GetAccelTypeSelect() == 1 ? 'a' : 'A');
    // A dropped duplicate takes its request character with it: if an 'A' request is still waiting
    // when the setting becomes 1, the new 'a' request is not added.
    PushUnique(std::move(action));
}

void TQVToolActions::QueueLastGyroData()
{
    Push(std::make_unique<TLastGyroDataAction>(&Manager->GetCommunicator(), QueueTool(), MainPresenter,
                                               QueueProgressView()));
}

void TQVToolActions::QueueStartWirelineSurvey()
{
    auto action = std::make_unique<TStartSurveyAction>(&Manager->GetCommunicator(), QueueTool(), &SettingsManager,
                                                       QueueProgressView());
    // The kind has to be set before the push, since moving the pointer into the queue leaves
    // `action` empty.
    action->SetSurveyKind(TStartSurveyAction::WirelineKind);
    Push(std::move(action));
}

void TQVToolActions::QueueStartMemorySurvey()
{
    auto action = std::make_unique<TStartSurveyAction>(&Manager->GetCommunicator(), QueueTool(), &SettingsManager,
                                                       QueueProgressView());
    // The same action class as the wireline start; only the kind differs.
    action->SetSurveyKind(TStartSurveyAction::MemoryKind);
    Push(std::move(action));
}

void TQVToolActions::QueueStopSurvey()
{
    Push(std::make_unique<TStopSurveyAction>(&Manager->GetCommunicator(), QueueTool(), &MainPresenter,
                                             QueueProgressView()));
}

void TQVToolActions::QueueDownloadSurveyData()
{
    Push(std::make_unique<TSurveyDataDumpAction>(&Manager->GetCommunicator(), QueueTool(),
                                                 &MainPresenter.GetDepthPresenter(), &MainPresenter.GetSurveyData(),
                                                 &SettingsManager, QueueProgressView()));
}

void TQVToolActions::QueueUpdateSurveySettings()
{
    Push(std::make_unique<TUpdateSurveySettingsAction>(&Manager->GetCommunicator(), QueueTool(), &SettingsManager,
                                                       QueueProgressView()));
}

void TQVToolActions::QueueReconnect()
{
    // A reconnect asked for while one is queued or running joins it.
    PushUnique(std::make_unique<TReconnectAction>(&Manager->GetCommunicator(), QueueProgressView(), QueueTool()));
}
void TQVToolActions::QueueModemStatus() { QueueToolAction<TModemStatusAction>(); }
void TQVToolActions::QueueModemReset() { QueueToolAction<TModemResetAction>(); }

void TQVToolActions::QueueAutoConnect()
{
    Push(std::make_unique<TAutoConnectAction>(*Manager, QueueProgressView(), QueueTool()));
}

// Not queued, because a queued cancel would wait behind the very action it is meant to stop.
void TQVToolActions::CancelCurrentAction() { Manager->CancelCurrentOperation(); }

// Waits for the user-interface thread, unlike the refresh event that ProcessNext only posts.
// DeviceRemoved hands this method to the port-removed action as its callback.
void TQVToolActions::RefreshConnectionViews()
{
    (void)qvp::RunOnUiThread([this] { MainPresenter.RefreshViewsForced(); });
}
