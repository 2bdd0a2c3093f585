#pragma once
// The utility's controller thread: a queue of request codes (0 refresh the
// status area, 1 stop the running command) that it carries out in order,
// and the owner of the modem thread, the status-area presenter and the
// progress view.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "Telvinar/ModemThread/PresenterRequests.h"
#include "core/ViewFramework/ProgressView.h"
#include "core/common/MXLock.h"
#include "platform/Thread.h"

class TLogFile;

namespace qvp {
class IDeviceWatcher;
}

namespace Telvinar {

class TLintrelActor;
class TWirelinePresenter;

class TMainPresenter : public IPresenterRequests, public qvp::TThread {
public:
    // Starts the modem thread, then its own thread.
    TMainPresenter(const std::string& dataFolder, std::string portArgument,
                   std::unique_ptr<qvp::IDeviceWatcher> watcher, TLogFile& softwareLog, TLogFile& communicationLog);
    ~TMainPresenter() override;

    // How often the status area is refreshed without a request.
    static constexpr int RefreshMs = 1000;

    // Any thread; wakes the presenter's thread.
    void PostRequest(std::int32_t code) override;
    bool HasRequest();
    std::int32_t FrontRequest();
    void PopRequest();
    // How many codes wait (tests and the log).
    std::size_t RequestCount();

    TProgressView& ProgressView() { return Progress; }
    TWirelinePresenter& WirelinePresenter() { return *Wireline; }
    // Null once the thread has ended.
    TLintrelActor* Lintrel() { return Modem.get(); }
    TLogFile& SoftwareLog() { return Software; }

protected:
    void Execute() override;

private:
    void Carry(std::int32_t code);

    TMutex RequestMutex;
    std::deque<std::int32_t> Requests;
    TProgressView Progress;
    TLogFile& Software;
    std::unique_ptr<TLintrelActor> Modem;
    std::unique_ptr<TWirelinePresenter> Wireline;
};

}  // namespace Telvinar
