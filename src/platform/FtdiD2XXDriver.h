#pragma once
// The D2XX driver over libftdi1.
//
// libftdi1 has no queue-status call and its reads return at once with what
// the chip delivered, so this layer keeps a receive buffer per device: the
// queue status is what that buffer holds after one more fetch, and a read
// fetches until it has its bytes or its read time-out passed. A device whose
// interface another program has claimed is listed as opened; the kernel's
// serial driver, when bound, is detached while the device is open here and
// attached again when it is closed.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/D2XXDriver.h"

struct ftdi_context;

namespace qvp {

class TFtdiD2XXDriver : public ID2XXDriver {
public:
    TFtdiD2XXDriver();
    ~TFtdiD2XXDriver() override;

    TD2XXStatus CreateDeviceInfoList(std::uint32_t& count) override;
    TD2XXStatus GetDeviceInfoList(std::vector<TD2XXDeviceInfo>& devices) override;
    TD2XXStatus OpenBySerialNumber(const std::string& serialNumber, TD2XXHandle& handle) override;
    TD2XXStatus GetComPortNumber(TD2XXHandle handle, std::int32_t& port) override;
    TD2XXStatus SetBaudRate(TD2XXHandle handle, std::uint32_t baud) override;
    TD2XXStatus SetDataCharacteristics(TD2XXHandle handle, std::uint8_t wordLength, std::uint8_t stopBits,
                                       std::uint8_t parity) override;
    TD2XXStatus SetFlowControl(TD2XXHandle handle, std::uint16_t flow, std::uint8_t xon, std::uint8_t xoff) override;
    TD2XXStatus SetTimeouts(TD2XXHandle handle, std::uint32_t readMs, std::uint32_t writeMs) override;
    TD2XXStatus Purge(TD2XXHandle handle, std::uint32_t mask) override;
    TD2XXStatus GetStatus(TD2XXHandle handle, std::uint32_t& rxBytes, std::uint32_t& txBytes,
                          std::uint32_t& eventStatus) override;
    TD2XXStatus Read(TD2XXHandle handle, std::uint8_t* buffer, std::uint32_t count, std::uint32_t& read) override;
    TD2XXStatus Write(TD2XXHandle handle, const std::uint8_t* buffer, std::uint32_t count,
                      std::uint32_t& written) override;
    TD2XXStatus GetCommState(TD2XXHandle handle) override;
    TD2XXStatus Close(TD2XXHandle handle) override;

private:
    struct TDevice {
        ftdi_context* Context = nullptr;
        std::string Location;  // "bus-port.port", as sysfs names it
        std::deque<std::uint8_t> Rx;
        std::uint32_t ReadTimeoutMs = 500;
    };
    struct TListed {
        TD2XXDeviceInfo Info;
        std::string Location;
    };

    TDevice* Find(TD2XXHandle handle);
    // Moves what the chip has delivered into the device's buffer.
    TD2XXStatus Fetch(TDevice& device);

    std::mutex mutex_;
    std::vector<TListed> listed_;
    std::map<TD2XXHandle, std::unique_ptr<TDevice>> open_;
    TD2XXHandle nextHandle_ = 1;
};

}  // namespace qvp
