/*
 * Keeps a sorted list of device paths behind a mutex and changes it before reporting an arrival or
 * removal.
 */
#include "tests/support/FakeDeviceWatcher.h"

#include <algorithm>

std::vector<std::string> TFakeDeviceWatcher::SerialDevices()
{
    std::lock_guard lock(mutex_);
    return devices_;
}

void TFakeDeviceWatcher::SetDevices(std::vector<std::string> paths)
{
    std::sort(paths.begin(), paths.end());
    std::lock_guard lock(mutex_);
    devices_ = std::move(paths);
}

void TFakeDeviceWatcher::Arrive(const std::string& path)
{
    {
        std::lock_guard lock(mutex_);
        devices_.push_back(path);
        std::sort(devices_.begin(), devices_.end());
    }
    // The mutex is released first, since a handler on another thread that asks for SerialDevices
    // would otherwise wait forever.
    Notify(qvp::EDeviceChange::Arrival, path);
}

void TFakeDeviceWatcher::Remove(const std::string& path)
{
    {
        std::lock_guard lock(mutex_);
        std::erase(devices_, path);
    }
    Notify(qvp::EDeviceChange::Removal, path);
}
