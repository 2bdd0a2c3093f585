#pragma once
// Serial devices as the udev daemon announces them: a monitor on the "tty"
// subsystem, read on a thread of its own.
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/DeviceWatcher.h"

struct udev;
struct udev_monitor;

namespace qvp {

class TUdevDeviceWatcher : public IDeviceWatcher {
public:
    // Null when no monitor could be set up.
    static std::unique_ptr<TUdevDeviceWatcher> Create();
    ~TUdevDeviceWatcher() override;

    std::vector<std::string> SerialDevices() override;

private:
    TUdevDeviceWatcher(udev* context, udev_monitor* monitor);
    void Run();

    udev* context_;
    udev_monitor* monitor_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace qvp
