#include "ModemThread/LintrelActor.h"

#include "Actions/ConnectAction.h"
#include "Actions/ModemLogsAction.h"
#include "Actions/ModemPowerLevelAction.h"
#include "Actions/ModemPowerToolAction.h"
#include "Actions/ModemResetAction.h"
#include "Actions/ModemStatusAction.h"
#include "Actions/PingModemAction.h"
#include "Actions/ShowAttenuationAction.h"
#include "Actions/ShowBootloaderAction.h"
#include "Actions/ToolDigestAction.h"

namespace Telvinar {

TLintrelActor::TLintrelActor(const std::string& dataFolder, IPresenterRequests& presenter,
                             TProgressView& progressView, std::unique_ptr<qvp::IDeviceWatcher> watcher,
                             std::string portArgument, TLogFile& softwareLog, TLogFile& communicationLog)
    : TLintrel(dataFolder, presenter, progressView, std::move(watcher), std::move(portArgument), softwareLog,
               communicationLog)
{
    Start();
}

TLintrelActor::~TLintrelActor()
{
    Terminate();
    WaitFor();
}

void TLintrelActor::QueueConnect() { Push(std::make_unique<TConnectAction>(Connections(), Progress())); }

void TLintrelActor::QueueShowAttenuation()
{
    Push(std::make_unique<TShowAttenuationAction>(Connections(), Progress()));
}

void TLintrelActor::QueueShowBootloader() { Push(std::make_unique<TShowBootloaderAction>(Connections(), Progress())); }

void TLintrelActor::QueueModemStatus()
{
    Push(std::make_unique<TModemStatusAction>(Connections().GetCommunicator(), Progress(), Presenter()));
}

void TLintrelActor::QueueModemReset()
{
    Push(std::make_unique<TModemResetAction>(Connections().GetCommunicator(), Progress()));
}

void TLintrelActor::QueueModemLogs()
{
    Push(std::make_unique<TModemLogsAction>(Connections().GetCommunicator(), Progress()));
}

void TLintrelActor::QueueToolPowerOn()
{
    auto action = std::make_unique<TModemPowerToolAction>(Connections().GetCommunicator(), Progress());
    action->SelectOn();
    Push(std::move(action));
}

void TLintrelActor::QueueToolPowerOff()
{
    auto action = std::make_unique<TModemPowerToolAction>(Connections().GetCommunicator(), Progress());
    action->SelectOff();
    Push(std::move(action));
}

void TLintrelActor::QueueToolPower12V()
{
    auto action = std::make_unique<TModemPowerLevelAction>(Connections().GetCommunicator(), Progress());
    action->Select12V();
    Push(std::move(action));
}

void TLintrelActor::QueueToolPower26V()
{
    auto action = std::make_unique<TModemPowerLevelAction>(Connections().GetCommunicator(), Progress());
    action->Select26V();
    Push(std::move(action));
}

void TLintrelActor::QueuePingUH()
{
    auto action = std::make_unique<TPingModemAction>(Connections().GetCommunicator(), Progress());
    action->SelectUH();
    Push(std::move(action));
}

void TLintrelActor::QueuePingDH()
{
    auto action = std::make_unique<TPingModemAction>(Connections().GetCommunicator(), Progress());
    action->SelectDH();
    Push(std::move(action));
}

void TLintrelActor::QueueToolDigest()
{
    Push(std::make_unique<TToolDigestAction>(Connections().GetCommunicator(), Progress(), ToolDetails()));
}

}  // namespace Telvinar
