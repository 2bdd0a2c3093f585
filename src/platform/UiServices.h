#pragma once
// Where core code finds the process's dispatcher and dialogs. The program's
// main installs the Qt ones before any worker starts; tests install fakes.
// Order at exit: dispatcher Shutdown(), join the workers, then uninstall.
#include <functional>

#include "platform/UiDispatcher.h"
#include "platform/UserDialogs.h"

namespace qvp {

IUiDispatcher* InstalledUiDispatcher();
IUserDialogs* InstalledUserDialogs();
void InstallUiDispatcher(IUiDispatcher* dispatcher);
void InstallUserDialogs(IUserDialogs* dialogs);

// Runs `call` on the user-interface thread and waits (at once on that
// thread). False when refused: shutting down, or no dispatcher installed.
[[nodiscard]] bool RunOnUiThread(const std::function<void()>& call);

// Installs both for a scope and puts the previous ones back (tests, main).
class TUiServicesScope {
public:
    TUiServicesScope(IUiDispatcher* dispatcher, IUserDialogs* dialogs);
    ~TUiServicesScope();
    TUiServicesScope(const TUiServicesScope&) = delete;
    TUiServicesScope& operator=(const TUiServicesScope&) = delete;

private:
    IUiDispatcher* previousDispatcher_;
    IUserDialogs* previousDialogs_;
};

}  // namespace qvp
