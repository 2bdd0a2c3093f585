#include "platform/UiServices.h"

#include <atomic>

namespace qvp {
namespace {
std::atomic<IUiDispatcher*> gDispatcher{nullptr};
std::atomic<IUserDialogs*> gDialogs{nullptr};
}  // namespace

IUiDispatcher* InstalledUiDispatcher() { return gDispatcher.load(); }
IUserDialogs* InstalledUserDialogs() { return gDialogs.load(); }
void InstallUiDispatcher(IUiDispatcher* dispatcher) { gDispatcher = dispatcher; }
void InstallUserDialogs(IUserDialogs* dialogs) { gDialogs = dialogs; }

bool RunOnUiThread(const std::function<void()>& call)
{
    IUiDispatcher* d = gDispatcher.load();
    return d != nullptr && d->Invoke(call);
}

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
