#pragma once
// Looks at the serial devices and reports the paths that came and went since
// the last look: whenever a folder of device files changes (and once more an
// interval later, for a device still settling), or, where that folder cannot
// be watched, at a fixed interval.
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/DeviceWatcher.h"
#include "platform/Wakeup.h"

namespace qvp {

class TPollingDeviceWatcher : public IDeviceWatcher {
public:
    using TEnumerate = std::function<std::vector<std::string>()>;

    // The serial-port list of this computer, when /dev changes.
    TPollingDeviceWatcher();
    // `changesIn` empty: every `intervalMs` only.
    TPollingDeviceWatcher(TEnumerate enumerate, std::uint32_t intervalMs, const std::string& changesIn = {});
    ~TPollingDeviceWatcher() override;

    std::vector<std::string> SerialDevices() override;

private:
    void Run();
    void Look();
    // Until the watched folder changes (true) or `ms` pass (false; -1: no
    // limit); false at once when stopping.
    bool WaitForChange(int ms);

    TEnumerate enumerate_;
    std::uint32_t intervalMs_;
    int changes_ = -1;  // inotify on the folder of device files, -1 without
    TWakeup stop_;
    std::vector<std::string> known_;
    std::thread thread_;
};

}  // namespace qvp
