#pragma once
// The FTDI USB devices as the program sees them: a list with flags, serial
// number and description, and per open device the line set-up, time-outs,
// purge, queue status, reads, writes and a presence check. Every call answers
// a status, Ok (0) on success.
//
// Read waits until `count` bytes came or the read time-out passed (Ok with
// fewer bytes then); time runs on qvp::Clock(). The program uses the
// libftdi1 driver (D2XXDriver()); tests install a fake.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qvp {

enum class TD2XXStatus : int {
    Ok = 0,
    InvalidHandle,
    DeviceNotFound,
    DeviceNotOpened,
    IoError,
    InvalidParameter,
    NotSupported,
    OtherError,
};

const char* D2XXStatusText(TD2XXStatus status);

// 0 is no device.
using TD2XXHandle = std::uintptr_t;

struct TD2XXDeviceInfo {
    static constexpr std::uint32_t OpenedFlag = 1;  // held by this or another program
    std::uint32_t Flags = 0;
    std::string SerialNumber;
    std::string Description;
    bool IsOpened() const { return (Flags & OpenedFlag) != 0; }
};

enum TD2XXWordLength : std::uint8_t { WordLength7 = 7, WordLength8 = 8 };
enum TD2XXStopBits : std::uint8_t { StopBits1 = 0, StopBits2 = 2 };
enum TD2XXParity : std::uint8_t { ParityNone = 0, ParityOdd = 1, ParityEven = 2, ParityMark = 3, ParitySpace = 4 };
enum TD2XXFlow : std::uint16_t { FlowNone = 0, FlowRtsCts = 1, FlowDtrDsr = 2, FlowXonXoff = 3 };
enum TD2XXPurge : std::uint32_t { PurgeRx = 1, PurgeTx = 2 };

class ID2XXDriver {
public:
    virtual ~ID2XXDriver() = default;

    // Takes a fresh snapshot of the devices present; `count` its size.
    virtual TD2XXStatus CreateDeviceInfoList(std::uint32_t& count) = 0;
    // The snapshot of the last CreateDeviceInfoList, in the same order.
    virtual TD2XXStatus GetDeviceInfoList(std::vector<TD2XXDeviceInfo>& devices) = 0;
    virtual TD2XXStatus OpenBySerialNumber(const std::string& serialNumber, TD2XXHandle& handle) = 0;
    // The number of the system port that belongs to the device, where the
    // system has one (NotSupported otherwise).
    virtual TD2XXStatus GetComPortNumber(TD2XXHandle handle, std::int32_t& port) = 0;
    virtual TD2XXStatus SetBaudRate(TD2XXHandle handle, std::uint32_t baud) = 0;
    virtual TD2XXStatus SetDataCharacteristics(TD2XXHandle handle, std::uint8_t wordLength, std::uint8_t stopBits,
                                               std::uint8_t parity) = 0;
    virtual TD2XXStatus SetFlowControl(TD2XXHandle handle, std::uint16_t flow, std::uint8_t xon,
                                       std::uint8_t xoff) = 0;
    virtual TD2XXStatus SetTimeouts(TD2XXHandle handle, std::uint32_t readMs, std::uint32_t writeMs) = 0;
    virtual TD2XXStatus Purge(TD2XXHandle handle, std::uint32_t mask) = 0;
    virtual TD2XXStatus GetStatus(TD2XXHandle handle, std::uint32_t& rxBytes, std::uint32_t& txBytes,
                                  std::uint32_t& eventStatus) = 0;
    virtual TD2XXStatus Read(TD2XXHandle handle, std::uint8_t* buffer, std::uint32_t count,
                             std::uint32_t& read) = 0;
    virtual TD2XXStatus Write(TD2XXHandle handle, const std::uint8_t* buffer, std::uint32_t count,
                              std::uint32_t& written) = 0;
    // Ok while the device answers (it is still plugged in and working).
    virtual TD2XXStatus GetCommState(TD2XXHandle handle) = 0;
    virtual TD2XXStatus Close(TD2XXHandle handle) = 0;
};

// The process's driver: the libftdi1 one unless a test installed another.
ID2XXDriver& D2XXDriver();
// nullptr restores the libftdi1 driver. The caller keeps ownership.
void SetD2XXDriver(ID2XXDriver* driver);

class TD2XXDriverOverride {
public:
    explicit TD2XXDriverOverride(ID2XXDriver& driver);
    ~TD2XXDriverOverride();
    TD2XXDriverOverride(const TD2XXDriverOverride&) = delete;
    TD2XXDriverOverride& operator=(const TD2XXDriverOverride&) = delete;

private:
    ID2XXDriver* previous_;
};

}  // namespace qvp
