#pragma once
// Binds the main window's 14 actions to the modem thread's queueing
// operations. Every handler only queues (Stop sets the stop flag at once),
// so the window never waits for the link.
#include <array>

#include <QObject>
#include <QPointer>

class QAction;

namespace Telvinar {

class TLintrelActor;

class TWirelineActionPresenter {
public:
    explicit TWirelineActionPresenter(TLintrelActor& lintrel);
    virtual ~TWirelineActionPresenter() = default;
    TWirelineActionPresenter(const TWirelineActionPresenter&) = delete;
    TWirelineActionPresenter& operator=(const TWirelineActionPresenter&) = delete;

    void BindConnectActions(QAction* connect, QAction* stop);
    void BindModemActions(QAction* status, QAction* reset, QAction* logs);
    void BindToolPowerActions(QAction* on, QAction* off, QAction* power26V, QAction* power12V);
    void BindDialogActions(QAction* bootloader, QAction* attenuation);
    void BindPingActions(QAction* pingUH, QAction* pingDH, QAction* checkTool);
    // Every bound action enabled, through a synchronised call.
    void EnableActions();

    // Sets the link's stop flag; nothing is queued.
    void Stop();

protected:
    TLintrelActor& Lintrel;

private:
    enum EAction {
        Connect, StopAction, Bootloader, Attenuation, Status, Reset, Logs, ToolOn, ToolOff, Power26V, Power12V,
        PingUH, PingDH, CheckTool, ActionCount
    };
    void Bind(EAction slot, QAction* action, void (TLintrelActor::*queue)());

    std::array<QPointer<QAction>, ActionCount> Actions;
    // The actions' connections end with this presenter: the window's
    // actions outlive it.
    QObject context_;
};

}  // namespace Telvinar
