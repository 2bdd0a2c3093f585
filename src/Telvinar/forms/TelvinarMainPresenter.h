#pragma once
// The utility's controller thread: a queue of requests (refresh the status
// area, stop the running command) that it carries out in order,
// and the owner of the modem thread, the status-area presenter and the
// progress view.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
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
    void PostRequest(ERequest request) override;
    bool HasRequest();
    // The first request waiting; none when nothing waits.
    std::optional<ERequest> FrontRequest();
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
    void Carry(ERequest request);

    TMutex RequestMutex;
    std::deque<ERequest> Requests;
    TProgressView Progress;
    TLogFile& Software;
    std::unique_ptr<TLintrelActor> Modem;
    std::unique_ptr<TWirelinePresenter> Wireline;
};

}  // namespace Telvinar
