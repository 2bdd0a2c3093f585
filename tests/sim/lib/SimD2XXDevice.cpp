/*
 * Joins the fake driver to an endpoint: HostWrote records and feeds what the host sends,
 * DeviceBytes polls the endpoint and hands back its due output. With a baud rate set, each
 * direction keeps the time its line falls free, which spaces the bytes. mutex_ guards the log and
 * the pacing state, and is released for the sleep, for feeding the endpoint and for calls to the
 * driver.
 */
#include "tests/sim/lib/SimD2XXDevice.h"

#include <algorithm>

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
    // Detached first, so that this object is no longer the peer when the device is unplugged.
    driver_.SetPeer(serialNumber_, nullptr);
    driver_.Unplug(serialNumber_);
}

void TSimD2XXDevice::SetBaud(std::uint32_t baud)
{
    std::lock_guard lock(mutex_);
    baud_ = baud;
}

void TSimD2XXDevice::HostWrote(const std::uint8_t* bytes, std::size_t count)
{
    std::uint64_t onLineUs = 0;
    {
        std::lock_guard lock(mutex_);
        if (baud_ != 0) {
            const std::uint64_t nowUs = qvp::Clock().TickMs() * 1000;
            // Starts at the later of now and the end of the previous write: 12 bytes at 9600 baud
            // take 12,500 us.
            hostLineFreeUs_ = std::max(hostLineFreeUs_, nowUs) + count * 10'000'000ull / baud_;
            onLineUs = hostLineFreeUs_;
        }
    }
    if (onLineUs != 0) {
        // Rounds up to whole milliseconds, or the write would return early.
        const std::uint64_t untilMs = (onLineUs + 999) / 1000;
        const std::uint64_t nowMs = qvp::Clock().TickMs();
        if (untilMs > nowMs) qvp::Clock().SleepMs(untilMs - nowMs);
    }
    {
        std::lock_guard lock(mutex_);
        hostWrites_.push_back({qvp::Clock().TickMs(), std::vector<std::uint8_t>(bytes, bytes + count)});
    }
    endpoint_.Feed(bytes, count);
}

std::vector<std::uint8_t> TSimD2XXDevice::DeviceBytes()
{
    endpoint_.Poll();
    const std::uint64_t nowMs = qvp::Clock().TickMs();
    std::vector<std::uint8_t> due = endpoint_.Output().TakeDue(nowMs);
    std::unique_lock lock(mutex_);
    // Bytes still in paced_ hold the hang-up back, so that they arrive first.
    if (due.empty() && paced_.empty() && endpoint_.Output().HangUpDue(nowMs)) {
        // The device goes once the host has read what came before.
        lock.unlock();
        driver_.UnplugWhenRead(serialNumber_);
        return {};
    }
    if (baud_ == 0) return due;
    const std::uint64_t nowUs = nowMs * 1000;
    for (const std::uint8_t b : due) {
        // Bytes queue one behind another, even when collected together.
        deviceLineFreeUs_ = std::max(deviceLineFreeUs_, nowUs) + 10'000'000ull / baud_;
        paced_.push_back({deviceLineFreeUs_, b});
    }
    std::vector<std::uint8_t> arrived;
    while (!paced_.empty() && paced_.front().arrivalUs <= nowUs) {
        arrived.push_back(paced_.front().byte);
        paced_.pop_front();
    }
    return arrived;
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
