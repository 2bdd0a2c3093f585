/*
 * Holds the process-wide dispatcher, dialogs and folder provider, which callers on any thread look
 * up. The first two are atomic pointers that are not owned here, so whoever installs an object
 * keeps it alive while callers may still use it. The provider is a function object, which cannot
 * be copied while another thread assigns it, hence the mutex.
 */
#include "platform/UiServices.h"

#include <atomic>
#include <mutex>
#include <utility>

namespace qvp {
namespace {
std::atomic<IUiDispatcher*> gDispatcher{nullptr};
std::atomic<IUserDialogs*> gDialogs{nullptr};
std::mutex gFolderMutex;
std::function<std::string()> gFolder;
}  // namespace

void InstallFileDialogFolder(std::function<std::string()> folder)
{
    std::lock_guard lock(gFolderMutex);
    gFolder = std::move(folder);
}

std::string FileDialogFolder()
{
    std::function<std::string()> folder;
    {
        std::lock_guard lock(gFolderMutex);
        folder = gFolder;
    }
    // Called outside the lock: the provider may take locks of its own.
    return folder ? folder() : std::string();
}

IUiDispatcher* InstalledUiDispatcher() { return gDispatcher.load(); }
IUserDialogs* InstalledUserDialogs() { return gDialogs.load(); }
void InstallUiDispatcher(IUiDispatcher* dispatcher) { gDispatcher = dispatcher; }
void InstallUserDialogs(IUserDialogs* dialogs) { gDialogs = dialogs; }

bool RunOnUiThread(const std::function<void()>& call)
{
    IUiDispatcher* d = gDispatcher.load();
    return d != nullptr && d->Invoke(call);
}

// The exchange stores the new pointer and yields the old one in one step; nested scopes must
// therefore end in reverse order.
TUiServicesScope::TUiServicesScope(IUiDispatcher* dispatcher, IUserDialogs* dialogs)
    : previousDispatcher_(gDispatcher.exchange(dispatcher)), previousDialogs_(gDialogs.exchange(dialogs))
{
}

TUiServicesScope::~TUiServicesScope()
{
    gDispatcher = previousDispatcher_;
    gDialogs = previousDialogs_;
}

}  // namespace qvp
