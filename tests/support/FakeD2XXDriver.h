#pragma once
// A D2XX driver without hardware, for tests and for trying the programs
// against a simulated tool: a scripted device list, a failure to inject per
// call, byte queues both ways per device, plugging and unplugging, and a
// record of every call made with its arguments ("SetBaudRate 9600").
//
// A peer (a simulated tool) can stand behind a device: it gets what the host
// writes, and is asked for its bytes whenever the host looks for input.
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/D2XXDriver.h"

namespace qvp {

enum class TD2XXCall {
    CreateDeviceInfoList,
    GetDeviceInfoList,
    OpenBySerialNumber,
    GetComPortNumber,
    SetBaudRate,
    SetDataCharacteristics,
    SetFlowControl,
    SetTimeouts,
    Purge,
    GetStatus,
    Read,
    Write,
    GetCommState,
    Close,
};

class ID2XXPeer {
public:
    virtual ~ID2XXPeer() = default;
    virtual void HostWrote(const std::uint8_t* bytes, std::size_t count) = 0;
    // Bytes the device has for the host now.
    virtual std::vector<std::uint8_t> DeviceBytes() = 0;
};

struct TFakeD2XXDevice {
    std::uint32_t Flags = 0;  // TD2XXDeviceInfo::OpenedFlag: held by another program
    std::string SerialNumber;
    std::string Description;
    std::int32_t ComPort = -1;  // -1: GetComPortNumber answers NotSupported
};

// The line settings the host gave an open device.
struct TFakeD2XXLine {
    std::uint32_t Baud = 0;
    std::uint8_t WordLength = 0;
    std::uint8_t StopBits = 0xFF;
    std::uint8_t Parity = 0xFF;
    std::uint16_t Flow = 0xFFFF;
    std::uint32_t ReadTimeoutMs = 300;  // the chip's own default until set
    std::uint32_t WriteTimeoutMs = 300;
};

class TFakeD2XXDriver : public ID2XXDriver {
public:
    // ---- script ----
    void SetDevices(const std::vector<TFakeD2XXDevice>& devices);
    void Plug(const TFakeD2XXDevice& device);
    // The device goes; its open handle then fails every call with IoError.
    void Unplug(const std::string& serialNumber);
    // The same once the host has read every byte the device sent (a line
    // that goes dead after its last words).
    void UnplugWhenRead(const std::string& serialNumber);
    // The next `times` calls of that kind answer `status` (times < 0: every one).
    void FailCall(TD2XXCall call, TD2XXStatus status, int times = -1);
    void SetPeer(const std::string& serialNumber, ID2XXPeer* peer);

    // ---- the far end ----
    void PushRx(const std::string& serialNumber, const std::string& bytes);
    // Everything the host wrote to the device so far, and forget it.
    std::string TakeTx(const std::string& serialNumber);
    // Every write the host made, one entry per write call.
    std::vector<std::string> Writes(const std::string& serialNumber);

    // ---- what the host did ----
    std::vector<std::string> Calls();
    void ClearCalls();
    TFakeD2XXLine Line(const std::string& serialNumber);
    bool IsOpen(const std::string& serialNumber);
    int PurgeCount(const std::string& serialNumber);

    // ---- ID2XXDriver ----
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
    struct TDeviceState {
        TFakeD2XXDevice Device;
        bool Present = true;
        bool GoesWhenRead = false;
        TD2XXHandle Handle = 0;
        TFakeD2XXLine Line;
        std::deque<std::uint8_t> Rx;
        std::string Tx;
        std::vector<std::string> Writes;
        int Purges = 0;
        ID2XXPeer* Peer = nullptr;
    };
    struct TFailure {
        TD2XXStatus Status;
        int Times;
    };

    // Records the call; the injected status, or Ok.
    TD2XXStatus Enter(TD2XXCall call, const std::string& text);
    // The injected status of a call (and one fewer to come), or Ok.
    TD2XXStatus Injected(TD2XXCall call);
    // The open device of a handle: InvalidHandle when there is none, IoError
    // when it was unplugged.
    TD2XXStatus Open(TD2XXHandle handle, TDeviceState*& device);
    TDeviceState* BySerial(const std::string& serialNumber);
    // Moves the peer's bytes into the queue (called without the lock held).
    void PumpPeer(TD2XXHandle handle);

    std::recursive_mutex mutex_;
    // Held while a peer is called, so that taking a peer away waits for a
    // call on another thread to finish (a device pulled out mid-read).
    std::mutex peerMutex_;
    std::vector<TDeviceState> devices_;
    std::vector<TD2XXDeviceInfo> snapshot_;
    std::map<TD2XXCall, TFailure> failures_;
    std::vector<std::string> calls_;
    TD2XXHandle nextHandle_ = 0x100;
};

}  // namespace qvp
