#pragma once
// Serial devices being plugged in and pulled out, and the list of those
// present. A watcher notices changes on a thread of its own and hands each
// one, with the device path ("/dev/ttyUSB0"), to the user-interface thread,
// where every subscriber is called in turn.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qvp {

enum class EDeviceChange { Arrival, Removal };

class IDeviceWatcher {
public:
    using THandler = std::function<void(EDeviceChange change, const std::string& devicePath)>;

    IDeviceWatcher() = default;
    virtual ~IDeviceWatcher() = default;
    IDeviceWatcher(const IDeviceWatcher&) = delete;
    IDeviceWatcher& operator=(const IDeviceWatcher&) = delete;

    // Device paths of the serial ports present, sorted.
    virtual std::vector<std::string> SerialDevices() = 0;

    // The handler runs on the user-interface thread; the id ends it.
    int Subscribe(THandler handler);
    void Unsubscribe(int id);

protected:
    // From the watcher's thread: runs every handler on the user-interface
    // thread and waits for them. Nothing runs once the dispatcher refuses.
    void Notify(EDeviceChange change, const std::string& devicePath);

private:
    std::mutex mutex_;
    std::map<int, THandler> handlers_;
    int nextId_ = 1;
};

// A udev monitor where a udev daemon runs, otherwise a watcher that looks at
// the serial devices whenever /dev changes (once a second where /dev cannot
// be watched).
std::unique_ptr<IDeviceWatcher> MakeDeviceWatcher();

}  // namespace qvp
