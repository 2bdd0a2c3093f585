#pragma once
// The modem thread with one queueing operation per command of the main
// window. Each makes the command with the communicator current at that
// moment and queues it; callable from any thread.
#include "Telvinar/ModemThread/Lintrel.h"

namespace Telvinar {

class TLintrelActor : public TLintrel {
public:
    // Starts the thread once built.
    TLintrelActor(const std::string& dataFolder, IPresenterRequests& presenter, TProgressView& progressView,
                  std::unique_ptr<qvp::IDeviceWatcher> watcher, std::string portArgument, TLogFile& softwareLog,
                  TLogFile& communicationLog);
    ~TLintrelActor() override;

    void QueueConnect();
    void QueueShowAttenuation();
    void QueueShowBootloader();
    void QueueModemStatus();
    void QueueModemReset();
    void QueueModemLogs();
    void QueueToolPowerOn();
    void QueueToolPowerOff();
    void QueueToolPower12V();
    void QueueToolPower26V();
    void QueuePingUH();
    void QueuePingDH();
    void QueueToolDigest();

private:
    // A command on the current communicator (and `more` arguments), its
    // choice made, queued.
    template <class TAction, class... TMore>
    void QueueChoice(void (TAction::*choose)(), TMore&&... more);
};

}  // namespace Telvinar
