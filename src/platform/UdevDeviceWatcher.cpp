/*
 * Turns the udev daemon's add and remove events into Notify calls that carry the device node.
 * Create builds the context and the monitor and hands both to the object, whose own thread stays
 * in Run until the destructor raises stop_. Notify is therefore called on that thread, not on the
 * one that made the watcher.
 */
#include "platform/UdevDeviceWatcher.h"

#include <poll.h>

#include <cstring>

#include <libudev.h>

#include "platform/SerialPort.h"

namespace qvp {

std::unique_ptr<TUdevDeviceWatcher> TUdevDeviceWatcher::Create()
{
    udev* context = udev_new();
    if (!context) return nullptr;
    udev_monitor* monitor = udev_monitor_new_from_netlink(context, "udev");
    // Serial ports, and USB devices (a wireline interface or tool on its own
    // USB interface), which the program only notes.
    if (!monitor || udev_monitor_filter_add_match_subsystem_devtype(monitor, "tty", nullptr) < 0 ||
        udev_monitor_filter_add_match_subsystem_devtype(monitor, "usb", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor) < 0) {
        if (monitor) udev_monitor_unref(monitor);
        udev_unref(context);
        return nullptr;
    }
    return std::unique_ptr<TUdevDeviceWatcher>(new TUdevDeviceWatcher(context, monitor));
}

TUdevDeviceWatcher::TUdevDeviceWatcher(udev* context, udev_monitor* monitor) : context_(context), monitor_(monitor)
{
    // Started in the body, when context_, monitor_ and stop_ already have their values, because
    // Run reads them at once.
    thread_ = std::thread([this] { Run(); });
}

TUdevDeviceWatcher::~TUdevDeviceWatcher()
{
    stop_ = true;
    // The join comes before the unrefs: Run may still be reading from the monitor, and sees stop_
    // only after its current poll, up to 200 ms later.
    thread_.join();
    udev_monitor_unref(monitor_);
    udev_unref(context_);
}

std::vector<std::string> TUdevDeviceWatcher::SerialDevices() { return TSerialPort::EnumSerialDevices(); }

void TUdevDeviceWatcher::Run()
{
    pollfd fd{udev_monitor_get_fd(monitor_), POLLIN, 0};
    while (!stop_) {
        // A short poll so that the destructor is not kept waiting.
        if (poll(&fd, 1, 200) <= 0) continue;
        udev_device* device = udev_monitor_receive_device(monitor_);
        if (!device) continue;
        const char* action = udev_device_get_action(device);
        const char* node = udev_device_get_devnode(device);
        // Either text can be null, for instance for a device that has no node.
        if (action && node) {
            if (std::strcmp(action, "add") == 0) Notify(EDeviceChange::Arrival, node);
            else if (std::strcmp(action, "remove") == 0) Notify(EDeviceChange::Removal, node);
        }
        // Both texts belong to the device, so it is released only after Notify has returned.
        udev_device_unref(device);
    }
}

}  // namespace qvp
