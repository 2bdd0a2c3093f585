#include "SimD2XXDevice.h"

#include "platform/Clock.h"

namespace qvsim {

TSimD2XXDevice::TSimD2XXDevice(qvp::TFakeD2XXDriver& driver, ISimEndpoint& endpoint,
                               const qvp::TFakeD2XXDevice& device)
    : driver_(driver), endpoint_(endpoint), serialNumber_(device.SerialNumber)
{
    driver_.Plug(device);
    driver_.SetPeer(serialNumber_, this);
}

TSimD2XXDevice::~TSimD2XXDevice()
{
    driver_.SetPeer(serialNumber_, nullptr);
    driver_.Unplug(serialNumber_);
}

void TSimD2XXDevice::HostWrote(const std::uint8_t* bytes, std::size_t count)
{
    {
        std::lock_guard lock(mutex_);
        hostWrites_.push_back({qvp::Clock().TickMs(), std::vector<std::uint8_t>(bytes, bytes + count)});
    }
    endpoint_.Feed(bytes, count);
}

std::vector<std::uint8_t> TSimD2XXDevice::DeviceBytes()
{
    endpoint_.Poll();
    return endpoint_.Output().TakeDue(qvp::Clock().TickMs());
}

std::vector<std::uint8_t> TSimD2XXDevice::HostBytes() const
{
    std::lock_guard lock(mutex_);
    std::vector<std::uint8_t> bytes;
    for (const auto& write : hostWrites_) bytes.insert(bytes.end(), write.Bytes.begin(), write.Bytes.end());
    return bytes;
}

std::vector<TSimD2XXDevice::THostWrite> TSimD2XXDevice::HostWrites() const
{
    std::lock_guard lock(mutex_);
    return hostWrites_;
}

void TSimD2XXDevice::ClearHostBytes()
{
    std::lock_guard lock(mutex_);
    hostWrites_.clear();
}

}  // namespace qvsim
