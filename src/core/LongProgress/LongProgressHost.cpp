/*
 * Holds the one installed host in an atomic pointer that Show reads only once it runs on the
 * user-interface thread, so the host is looked up at the moment of showing.
 */
#include "core/LongProgress/LongProgressHost.h"

#include <atomic>

#include "platform/UiServices.h"

namespace {
std::atomic<ILongProgressHost*> InstalledHost{nullptr};
}

void ILongProgressHost::Install(ILongProgressHost* host) { InstalledHost = host; }

bool ILongProgressHost::Show(TLongProgress& operation)
{
    bool shown = false;
    const bool ran = qvp::RunOnUiThread([&] {
        ILongProgressHost* host = InstalledHost.load();
        if (host == nullptr) return;
        host->ShowModal(operation);
        shown = true;
    });
    return ran && shown;
}
