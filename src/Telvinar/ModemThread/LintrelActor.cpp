/*
 * Starts and ends the modem thread and turns each request of the window into a queued command. A
 * request only builds its action and pushes it, so the link work happens later on the modem
 * thread. Actions that open dialogs or connect get the whole connection holder, while the others
 * get the communicator current at the time of the request.
 */
#include "Telvinar/ModemThread/LintrelActor.h"

#include "Telvinar/Actions/ConnectAction.h"
#include "Telvinar/Actions/ModemLogsAction.h"
#include "Telvinar/Actions/ModemPowerLevelAction.h"
#include "Telvinar/Actions/ModemPowerToolAction.h"
#include "Telvinar/Actions/PingModemAction.h"
#include "Telvinar/Actions/ShowAttenuationAction.h"
#include "Telvinar/Actions/ShowBootloaderAction.h"
#include "Telvinar/Actions/TelvinarModemResetAction.h"
#include "Telvinar/Actions/TelvinarModemStatusAction.h"
#include "Telvinar/Actions/TelvinarToolDigestAction.h"

namespace Telvinar {

TLintrelActor::TLintrelActor(const std::string& dataFolder, IPresenterRequests& presenter,
                             TProgressView& progressView, std::unique_ptr<qvp::IDeviceWatcher> watcher,
                             std::string portArgument, TLogFile& softwareLog, TLogFile& communicationLog)
    : TLintrel(dataFolder, presenter, progressView, std::move(watcher), std::move(portArgument), softwareLog,
               communicationLog)
{
    // Started last, when the base has built the links, the port list and the subscription that the
    // thread uses.
    Start();
}

TLintrelActor::~TLintrelActor()
{
    // The thread is ended here while the object is still whole; the base destructor repeats both
    // calls before it frees the links.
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
    // The communicator is fixed at this moment, so a link replaced before the command's turn does
    // not change which one it uses.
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

template <class TAction, class... TMore>
void TLintrelActor::QueueChoice(void (TAction::*choose)(), TMore&&... more)
{
    // The selector runs before the push, because the queue keeps a clone and a choice made
    // afterwards would not reach it.
    auto action = std::make_unique<TAction>(Connections().GetCommunicator(), Progress(), std::forward<TMore>(more)...);
    ((*action).*choose)();
    Push(std::move(action));
}

// The action class is deduced from the selector: this builds a TModemPowerToolAction with the tool
// details as its extra argument, calls SelectOn and queues it.
void TLintrelActor::QueueToolPowerOn() { QueueChoice(&TModemPowerToolAction::SelectOn, &ToolDetails()); }
void TLintrelActor::QueueToolPowerOff() { QueueChoice(&TModemPowerToolAction::SelectOff, &ToolDetails()); }
// No extra argument is given here, so the action gets just the communicator and the progress view.
void TLintrelActor::QueueToolPower12V() { QueueChoice(&TModemPowerLevelAction::Select12V); }
void TLintrelActor::QueueToolPower26V() { QueueChoice(&TModemPowerLevelAction::Select26V); }
void TLintrelActor::QueuePingUH() { QueueChoice(&TPingModemAction::SelectUH); }
void TLintrelActor::QueuePingDH() { QueueChoice(&TPingModemAction::SelectDH); }

void TLintrelActor::QueueToolDigest()
{
    Push(std::make_unique<TToolDigestAction>(Connections().GetCommunicator(), Progress(), ToolDetails()));
}

}  // namespace Telvinar
