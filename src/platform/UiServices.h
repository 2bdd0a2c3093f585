#pragma once
// Where core code finds the process's dispatcher and dialogs. The program's
// main installs the Qt ones before any worker starts; tests install fakes.
// Order at exit: dispatcher Shutdown(), join the workers, then uninstall.
#include <functional>
#include <string>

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

// The folder a file dialog opens in when its request names none: the
// program's data folder, not the folder the program was started from. The
// program installs it once its folders are known and removes it (empty
// function) before they go; without one the dialog chooses. Any thread.
void InstallFileDialogFolder(std::function<std::string()> folder);
// The installed folder now, or an empty text.
std::string FileDialogFolder();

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
