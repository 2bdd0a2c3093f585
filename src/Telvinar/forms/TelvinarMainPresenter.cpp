#include "Telvinar/forms/TelvinarMainPresenter.h"

#include <algorithm>
#include <optional>
#include <chrono>

#include "Telvinar/ModemThread/LintrelActor.h"
#include "Telvinar/forms/WirelinePresenter.h"
#include "core/Connections/ConnectionState.h"
#include "core/Logging/LogFile.h"
#include "platform/DeviceWatcher.h"

namespace Telvinar {

namespace {
constexpr const char* PresenterSource = "MainPresenter";
}  // namespace

TMainPresenter::TMainPresenter(const std::string& dataFolder, std::string portArgument,
                               std::unique_ptr<qvp::IDeviceWatcher> watcher, TLogFile& softwareLog,
                               TLogFile& communicationLog)
    : Software(softwareLog)
{
    Software.Info("Program Started", PresenterSource, __LINE__);
    Software.Info("Version: 1.0.7.0", PresenterSource, __LINE__);
    // The modem thread posts a refresh after its first connection attempt,
    // so the queue and its mutex exist before it starts.
    Modem = std::make_unique<TLintrelActor>(dataFolder, *this, Progress, std::move(watcher),
                                            std::move(portArgument), softwareLog, communicationLog);
    Wireline = std::make_unique<TWirelinePresenter>(*Modem);
    Software.Info("Presenter Created", PresenterSource, __LINE__);
    Start();
}

TMainPresenter::~TMainPresenter()
{
    Terminate();
    WaitFor();
    // Still here when the thread never ran its end.
    Modem.reset();
}

void TMainPresenter::PostRequest(ERequest request)
{
    {
        TMXLock lock(RequestMutex);
        if (std::find(Requests.begin(), Requests.end(), request) == Requests.end()) Requests.push_back(request);
    }
    Wake();
}

bool TMainPresenter::HasRequest()
{
    TMXLock lock(RequestMutex);
    return !Requests.empty();
}

std::optional<ERequest> TMainPresenter::FrontRequest()
{
    TMXLock lock(RequestMutex);
    if (Requests.empty()) return std::nullopt;
    return Requests.front();
}

void TMainPresenter::PopRequest()
{
    TMXLock lock(RequestMutex);
    if (!Requests.empty()) Requests.pop_front();
}

std::size_t TMainPresenter::RequestCount()
{
    TMXLock lock(RequestMutex);
    return Requests.size();
}

void TMainPresenter::Carry(ERequest request)
{
    switch (request) {
    case ERequest::Refresh:
        Wireline->Update();
        break;
    case ERequest::Stop:
        Modem->Connections().ActiveConnection().ConnectionState().SetOverrideCancel(true);
        break;
    }
}

void TMainPresenter::Execute()
{
    qvp::SetCurrentThreadName("MainPresenter");
    Wireline->Update();
    // The status area is refreshed once a second from here, in real seconds
    // as a window's timer keeps them (a test's manual clock plays no part):
    // a refresh that finds nothing new then wakes no other thread, the
    // window's included.
    auto nextRefresh = std::chrono::steady_clock::now() + std::chrono::milliseconds(RefreshMs);
    while (!Terminated()) {
        // Lowered before the look: a request or Terminate after it still wakes the wait.
        Wakeup().Clear();
        if (!HasRequest()) {
            const auto now = std::chrono::steady_clock::now();
            if (now >= nextRefresh) {
                nextRefresh = now + std::chrono::milliseconds(RefreshMs);
                Wireline->Update();
                // No command queued or running: a full bar would read as work
                // going on, or as success after a failure.
                if (Modem && !Modem->HasItems() && !Progress.BarAtRest()) Progress.Rest();
                continue;
            }
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(nextRefresh - now).count();
            if (!Terminated()) (void)Wakeup().WaitMs(static_cast<int>(left));
            continue;
        }
        if (const std::optional<ERequest> request = FrontRequest()) Carry(*request);
        PopRequest();
    }
    // A stop posted just before the end still reaches the running command,
    // so the modem thread can end without waiting for it.
    {
        TMXLock lock(RequestMutex);
        if (std::find(Requests.begin(), Requests.end(), ERequest::Stop) != Requests.end())
            Modem->Connections().ActiveConnection().ConnectionState().SetOverrideCancel(true);
    }
    Software.Info("Terminating Lintrel", PresenterSource, __LINE__);
    Modem.reset();
    Software.Info("Terminating MainPresenter", PresenterSource, __LINE__);
}

}  // namespace Telvinar
