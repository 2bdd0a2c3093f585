#pragma once
// A device watcher the test drives: it holds a list of serial devices and
// reports the arrivals and removals the test asks for, on the user-interface
// thread installed for the test (the caller waits until they have run).
#include <mutex>
#include <string>
#include <vector>

#include "platform/DeviceWatcher.h"

class TFakeDeviceWatcher : public qvp::IDeviceWatcher {
public:
    std::vector<std::string> SerialDevices() override;
    void SetDevices(std::vector<std::string> paths);
    // Adds the path to the list, then reports it.
    void Arrive(const std::string& path);
    // Takes the path off the list, then reports it.
    void Remove(const std::string& path);
    // Reports a change of a device that is no serial port; the list stays.
    void Announce(qvp::EDeviceChange change, const std::string& path) { Notify(change, path); }

private:
    std::mutex mutex_;
    std::vector<std::string> devices_;
};
