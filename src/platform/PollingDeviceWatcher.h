#pragma once
// Looks at the serial devices at a fixed interval and reports the paths that
// came and went since the last look.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/DeviceWatcher.h"

namespace qvp {

class TPollingDeviceWatcher : public IDeviceWatcher {
public:
    using TEnumerate = std::function<std::vector<std::string>()>;

    // The serial-port list of this computer, once a second.
    TPollingDeviceWatcher();
    TPollingDeviceWatcher(TEnumerate enumerate, std::uint32_t intervalMs);
    ~TPollingDeviceWatcher() override;

    std::vector<std::string> SerialDevices() override;

private:
    void Run();

    TEnumerate enumerate_;
    std::uint32_t intervalMs_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::vector<std::string> known_;
    std::thread thread_;
};

}  // namespace qvp
