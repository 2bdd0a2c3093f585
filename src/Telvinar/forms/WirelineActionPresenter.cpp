/*
 * Ties the window's actions to member functions of the modem thread object through one shared
 * helper, Bind, which also remembers each action in its slot. Stop is wired separately because it
 * acts on the connection state instead of calling a queueing function. The remembered actions
 * serve EnableActions, which visits them on the user-interface thread.
 */
#include "Telvinar/forms/WirelineActionPresenter.h"

#include <QAction>

#include "Telvinar/ModemThread/LintrelActor.h"
#include "core/Connections/ConnectionState.h"
#include "platform/UiServices.h"

namespace Telvinar {

TWirelineActionPresenter::TWirelineActionPresenter(TLintrelActor& lintrel) : Lintrel(lintrel) {}

void TWirelineActionPresenter::Bind(EAction slot, QAction* action, void (TLintrelActor::*queue)())
{
    // A null action still fills its slot, with an empty pointer that EnableActions passes over.
    Actions[slot] = action;
    if (!action) return;
    TLintrelActor* lintrel = &Lintrel;
    // With context_ as the receiver, Qt drops the connection when this presenter is destroyed, so
    // the handler can't run afterwards with a stale modem thread pointer.
    QObject::connect(action, &QAction::triggered, &context_, [lintrel, queue] { (lintrel->*queue)(); });
}

void TWirelineActionPresenter::BindConnectActions(QAction* connect, QAction* stop)
{
    Bind(Connect, connect, &TLintrelActor::QueueConnect);
    Actions[StopAction] = stop;
    if (!stop) return;
    stop->setText("Stop");
    QObject::connect(stop, &QAction::triggered, &context_, [this] { Stop(); });
}

void TWirelineActionPresenter::BindModemActions(QAction* status, QAction* reset, QAction* logs)
{
    Bind(Status, status, &TLintrelActor::QueueModemStatus);
    Bind(Reset, reset, &TLintrelActor::QueueModemReset);
    Bind(Logs, logs, &TLintrelActor::QueueModemLogs);
}

void TWirelineActionPresenter::BindToolPowerActions(QAction* on, QAction* off, QAction* power26V, QAction* power12V)
{
    Bind(ToolOn, on, &TLintrelActor::QueueToolPowerOn);
    Bind(ToolOff, off, &TLintrelActor::QueueToolPowerOff);
    Bind(Power26V, power26V, &TLintrelActor::QueueToolPower26V);
    Bind(Power12V, power12V, &TLintrelActor::QueueToolPower12V);
}

void TWirelineActionPresenter::BindDialogActions(QAction* bootloader, QAction* attenuation)
{
    Bind(Bootloader, bootloader, &TLintrelActor::QueueShowBootloader);
    Bind(Attenuation, attenuation, &TLintrelActor::QueueShowAttenuation);
}

void TWirelineActionPresenter::BindPingActions(QAction* pingUH, QAction* pingDH, QAction* checkTool)
{
    Bind(PingUH, pingUH, &TLintrelActor::QueuePingUH);
    Bind(PingDH, pingDH, &TLintrelActor::QueuePingDH);
    Bind(CheckTool, checkTool, &TLintrelActor::QueueToolDigest);
    if (pingUH) pingUH->setText("Ping UH");
    if (pingDH) pingDH->setText("Ping DH");
    if (checkTool) checkTool->setText("Check Tool");
}

void TWirelineActionPresenter::EnableActions()
{
    (void)qvp::RunOnUiThread([this] {
        // The slots are QPointers, which turn null when the window deletes an action, so each is
        // tested before use.
        for (const QPointer<QAction>& action : Actions)
            if (action) action->setEnabled(true);
    });
}

void TWirelineActionPresenter::Stop()
{
    // Set directly from the handler, so that stopping does not depend on the queue being worked
    // through first.
    Lintrel.Connections().ActiveConnection().ConnectionState().SetOverrideCancel(true);
}

}  // namespace Telvinar
