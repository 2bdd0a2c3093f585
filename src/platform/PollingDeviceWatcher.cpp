#include "platform/PollingDeviceWatcher.h"

#include <algorithm>
#include <chrono>
#include <iterator>

#include "platform/SerialPort.h"

namespace qvp {

TPollingDeviceWatcher::TPollingDeviceWatcher()
    : TPollingDeviceWatcher([] { return TSerialPort::EnumSerialDevices(); }, 1000)
{
}

TPollingDeviceWatcher::TPollingDeviceWatcher(TEnumerate enumerate, std::uint32_t intervalMs)
    : enumerate_(std::move(enumerate)), intervalMs_(intervalMs), known_(enumerate_())
{
    std::sort(known_.begin(), known_.end());
    thread_ = std::thread([this] { Run(); });
}

TPollingDeviceWatcher::~TPollingDeviceWatcher()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

std::vector<std::string> TPollingDeviceWatcher::SerialDevices()
{
    auto now = enumerate_();
    std::sort(now.begin(), now.end());
    return now;
}

void TPollingDeviceWatcher::Run()
{
    for (;;) {
        {
            // Real time: how often to look is no protocol wait.
            std::unique_lock lock(mutex_);
            if (wake_.wait_for(lock, std::chrono::milliseconds(intervalMs_), [this] { return stop_; })) return;
        }
        const std::vector<std::string> now = SerialDevices();
        std::vector<std::string> gone, came;
        std::set_difference(known_.begin(), known_.end(), now.begin(), now.end(), std::back_inserter(gone));
        std::set_difference(now.begin(), now.end(), known_.begin(), known_.end(), std::back_inserter(came));
        known_ = now;
        for (const auto& path : gone) Notify(EDeviceChange::Removal, path);
        for (const auto& path : came) Notify(EDeviceChange::Arrival, path);
    }
}

}  // namespace qvp
