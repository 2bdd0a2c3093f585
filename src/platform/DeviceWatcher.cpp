#include "platform/DeviceWatcher.h"

#include <unistd.h>

#include "platform/PollingDeviceWatcher.h"
#include "platform/UdevDeviceWatcher.h"
#include "platform/UiServices.h"

namespace qvp {

int IDeviceWatcher::Subscribe(THandler handler)
{
    std::lock_guard lock(mutex_);
    const int id = nextId_++;
    handlers_.emplace(id, std::move(handler));
    return id;
}

void IDeviceWatcher::Unsubscribe(int id)
{
    std::lock_guard lock(mutex_);
    handlers_.erase(id);
}

void IDeviceWatcher::Notify(EDeviceChange change, const std::string& devicePath)
{
    (void)RunOnUiThread([&] {
        // Looked up one at a time: a handler may end another's subscription
        // (a dialog that closes) or its own.
        for (int id = 0;;) {
            THandler handler;
            {
                std::lock_guard lock(mutex_);
                const auto next = handlers_.upper_bound(id);
                if (next == handlers_.end()) return;
                id = next->first;
                handler = next->second;
            }
            handler(change, devicePath);
        }
    });
}

std::unique_ptr<IDeviceWatcher> MakeDeviceWatcher()
{
    // The daemon's control socket: without a daemon no udev events come.
    if (access("/run/udev/control", F_OK) == 0) {
        if (auto udev = TUdevDeviceWatcher::Create()) return udev;
    }
    return std::make_unique<TPollingDeviceWatcher>();
}

}  // namespace qvp
