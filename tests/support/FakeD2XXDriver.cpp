/*
 * Plays a D2XX driver from scripted state: tests plug devices, queue bytes and set failures, and
 * the driver calls answer from the same device records. A driver call typically records itself,
 * gives way to an injected failure, then finds its device by handle through Open, which also
 * decides whether the device is gone. Bytes for the host wait in Rx; bytes from the host collect
 * in Tx and Writes. mutex_ guards this state, while peerMutex_ is held around calls to a peer and
 * is taken before mutex_ wherever both are needed.
 */
#include "tests/support/FakeD2XXDriver.h"

#include <algorithm>

#include "platform/Clock.h"

namespace qvp {

void TFakeD2XXDriver::SetDevices(const std::vector<TFakeD2XXDevice>& devices)
{
    std::lock_guard lock(mutex_);
    // Open handles go with the records. nextHandle_ is not reset, so an old handle gets
    // InvalidHandle instead of reaching a new device.
    devices_.clear();
    // Plug locks mutex_ again on this thread, so the mutex has to be recursive.
    for (const auto& d : devices) Plug(d);
}

void TFakeD2XXDriver::Plug(const TFakeD2XXDevice& device)
{
    std::lock_guard lock(mutex_);
    // A known serial number keeps its handle, queues and peer, so a handle left open across Unplug
    // works again.
    if (TDeviceState* known = BySerial(device.SerialNumber)) {
        known->Device = device;
        known->Present = true;
        return;
    }
    TDeviceState state;
    state.Device = device;
    devices_.push_back(std::move(state));
}

void TFakeD2XXDriver::Unplug(const std::string& serialNumber)
{
    std::lock_guard lock(mutex_);
    if (TDeviceState* d = BySerial(serialNumber)) d->Present = false;
}

void TFakeD2XXDriver::UnplugWhenRead(const std::string& serialNumber)
{
    std::lock_guard lock(mutex_);
    // Just a mark: Open drops the device at the first look-up by handle that finds Rx empty.
    if (TDeviceState* d = BySerial(serialNumber)) d->GoesWhenRead = true;
}

void TFakeD2XXDriver::FailCall(TD2XXCall call, TD2XXStatus status, int times)
{
    std::lock_guard lock(mutex_);
    failures_[call] = {status, times};
}

void TFakeD2XXDriver::SetPeer(const std::string& serialNumber, ID2XXPeer* peer)
{
    // Waits for a peer call in progress, so a peer that has been replaced here gets no more calls
    // for this device.
    std::lock_guard calls(peerMutex_);
    std::lock_guard lock(mutex_);
    if (TDeviceState* d = BySerial(serialNumber)) d->Peer = peer;
}

void TFakeD2XXDriver::PushRx(const std::string& serialNumber, const std::string& bytes)
{
    std::lock_guard lock(mutex_);
    if (TDeviceState* d = BySerial(serialNumber)) d->Rx.insert(d->Rx.end(), bytes.begin(), bytes.end());
}

std::string TFakeD2XXDriver::TakeTx(const std::string& serialNumber)
{
    std::lock_guard lock(mutex_);
    TDeviceState* d = BySerial(serialNumber);
    if (!d) return {};
    std::string tx;
    tx.swap(d->Tx);
    return tx;
}

std::vector<std::string> TFakeD2XXDriver::Writes(const std::string& serialNumber)
{
    std::lock_guard lock(mutex_);
    TDeviceState* d = BySerial(serialNumber);
    return d ? d->Writes : std::vector<std::string>{};
}

std::vector<std::string> TFakeD2XXDriver::Calls()
{
    std::lock_guard lock(mutex_);
    return calls_;
}

void TFakeD2XXDriver::ClearCalls()
{
    std::lock_guard lock(mutex_);
    calls_.clear();
}

TFakeD2XXLine TFakeD2XXDriver::Line(const std::string& serialNumber)
{
    std::lock_guard lock(mutex_);
    TDeviceState* d = BySerial(serialNumber);
    return d ? d->Line : TFakeD2XXLine{};
}

bool TFakeD2XXDriver::IsOpen(const std::string& serialNumber)
{
    std::lock_guard lock(mutex_);
    TDeviceState* d = BySerial(serialNumber);
    // An unplugged device still counts as open until its handle is closed.
    return d && d->Handle != 0;
}

int TFakeD2XXDriver::PurgeCount(const std::string& serialNumber)
{
    std::lock_guard lock(mutex_);
    TDeviceState* d = BySerial(serialNumber);
    return d ? d->Purges : 0;
}

// Needs mutex_ held; the pointer holds only until devices_ changes, as push_back may move the
// records.
TFakeD2XXDriver::TDeviceState* TFakeD2XXDriver::BySerial(const std::string& serialNumber)
{
    for (auto& d : devices_)
        if (d.Device.SerialNumber == serialNumber) return &d;
    return nullptr;
}

// Callers hold mutex_ and, except in Close, return an injected status before they check the
// handle, so it wins over InvalidHandle.
TD2XXStatus TFakeD2XXDriver::Enter(TD2XXCall call, const std::string& text)
{
    calls_.push_back(text);
    return Injected(call);
}

TD2XXStatus TFakeD2XXDriver::Injected(TD2XXCall call)
{
    const auto it = failures_.find(call);
    if (it == failures_.end()) return TD2XXStatus::Ok;
    const TD2XXStatus status = it->second.Status;
    // With Times 2 the first call leaves 1, the second reaches 0 and erases the entry, and the
    // third gets Ok. The status is copied first because erasing destroys the entry.
    if (it->second.Times > 0 && --it->second.Times == 0) failures_.erase(it);
    return status;
}

TD2XXStatus TFakeD2XXDriver::Open(TD2XXHandle handle, TDeviceState*& device)
{
    device = nullptr;
    // Closed devices carry handle 0, so without this check 0 would match one of them.
    if (handle == 0) return TD2XXStatus::InvalidHandle;
    for (auto& d : devices_) {
        if (d.Handle != handle) continue;
        // Set even when the answer is IoError, as Close needs the record to release an unplugged
        // device.
        device = &d;
        // The device goes on the look-up after Rx ran empty, so a read that asks for exactly the
        // last bytes still returns Ok.
        if (d.GoesWhenRead && d.Rx.empty()) d.Present = false;
        return d.Present ? TD2XXStatus::Ok : TD2XXStatus::IoError;
    }
    return TD2XXStatus::InvalidHandle;
}

void TFakeD2XXDriver::PumpPeer(TD2XXHandle handle)
{
    std::lock_guard calls(peerMutex_);
    ID2XXPeer* peer = nullptr;
    {
        // The peer is called without mutex_, so it may use methods that need mutex_ alone, such as
        // PushRx. It must not call those that take peerMutex_, which is not recursive.
        std::lock_guard lock(mutex_);
        TDeviceState* d = nullptr;
        if (Open(handle, d) == TD2XXStatus::Ok) peer = d->Peer;
    }
    if (!peer) return;
    const std::vector<std::uint8_t> bytes = peer->DeviceBytes();
    if (bytes.empty()) return;
    std::lock_guard lock(mutex_);
    TDeviceState* d = nullptr;
    // Looked up afresh, since the record may have moved while mutex_ was free. If the device was
    // closed or unplugged meanwhile, the bytes are dropped.
    if (Open(handle, d) == TD2XXStatus::Ok) d->Rx.insert(d->Rx.end(), bytes.begin(), bytes.end());
}

TD2XXStatus TFakeD2XXDriver::CreateDeviceInfoList(std::uint32_t& count)
{
    std::lock_guard lock(mutex_);
    count = 0;
    const TD2XXStatus injected = Enter(TD2XXCall::CreateDeviceInfoList, "CreateDeviceInfoList");
    if (injected != TD2XXStatus::Ok) return injected;
    // GetDeviceInfoList returns this snapshot, so a device plugged in later shows only after the
    // next successful call here.
    snapshot_.clear();
    for (const auto& d : devices_) {
        if (!d.Present) continue;
        TD2XXDeviceInfo info;
        info.Flags = d.Device.Flags | (d.Handle != 0 ? TD2XXDeviceInfo::OpenedFlag : 0);
        info.SerialNumber = d.Device.SerialNumber;
        info.Description = d.Device.Description;
        snapshot_.push_back(info);
    }
    count = static_cast<std::uint32_t>(snapshot_.size());
    return TD2XXStatus::Ok;
}

TD2XXStatus TFakeD2XXDriver::GetDeviceInfoList(std::vector<TD2XXDeviceInfo>& devices)
{
    std::lock_guard lock(mutex_);
    devices.clear();
    const TD2XXStatus injected = Enter(TD2XXCall::GetDeviceInfoList, "GetDeviceInfoList");
    if (injected != TD2XXStatus::Ok) return injected;
    devices = snapshot_;
    return TD2XXStatus::Ok;
}

TD2XXStatus TFakeD2XXDriver::OpenBySerialNumber(const std::string& serialNumber, TD2XXHandle& handle)
{
    std::lock_guard lock(mutex_);
    handle = 0;
    const TD2XXStatus injected = Enter(TD2XXCall::OpenBySerialNumber, "OpenBySerialNumber " + serialNumber);
    if (injected != TD2XXStatus::Ok) return injected;
    TDeviceState* d = BySerial(serialNumber);
    if (!d || !d->Present) return TD2XXStatus::DeviceNotFound;
    if (d->Handle != 0 || (d->Device.Flags & TD2XXDeviceInfo::OpenedFlag)) return TD2XXStatus::DeviceNotOpened;
    d->Handle = handle = nextHandle_++;
    // Line settings start over at each open, but Rx is left alone: bytes pushed before the open
    // can still be read.
    d->Line = TFakeD2XXLine{};
    return TD2XXStatus::Ok;
}

TD2XXStatus TFakeD2XXDriver::GetComPortNumber(TD2XXHandle handle, std::int32_t& port)
{
    std::lock_guard lock(mutex_);
    port = -1;
    const TD2XXStatus injected = Enter(TD2XXCall::GetComPortNumber, "GetComPortNumber");
    if (injected != TD2XXStatus::Ok) return injected;
    TDeviceState* d = nullptr;
    if (const TD2XXStatus s = Open(handle, d); s != TD2XXStatus::Ok) return s;
    port = d->Device.ComPort;
    return port < 0 ? TD2XXStatus::NotSupported : TD2XXStatus::Ok;
}

TD2XXStatus TFakeD2XXDriver::SetBaudRate(TD2XXHandle handle, std::uint32_t baud)
{
    std::lock_guard lock(mutex_);
    const TD2XXStatus injected = Enter(TD2XXCall::SetBaudRate, "SetBaudRate " + std::to_string(baud));
    if (injected != TD2XXStatus::Ok) return injected;
    TDeviceState* d = nullptr;
    if (const TD2XXStatus s = Open(handle, d); s != TD2XXStatus::Ok) return s;
    d->Line.Baud = baud;
    return TD2XXStatus::Ok;
}

TD2XXStatus TFakeD2XXDriver::SetDataCharacteristics(TD2XXHandle handle, std::uint8_t wordLength,
                                                    std::uint8_t stopBits, std::uint8_t parity)
{
    std::lock_guard lock(mutex_);
    // to_string prints the bytes as numbers: 8, 0, 0 is recorded as "SetDataCharacteristics 8 0
    // 0".
    const TD2XXStatus injected =
        Enter(TD2XXCall::SetDataCharacteristics, "SetDataCharacteristics " + std::to_string(wordLength) + " " +
                                                     std::to_string(stopBits) + " " + std::to_string(parity));
    if (injected != TD2XXStatus::Ok) return injected;
    TDeviceState* d = nullptr;
    if (const TD2XXStatus s = Open(handle, d); s != TD2XXStatus::Ok) return s;
    d->Line.WordLength = wordLength;
    d->Line.StopBits = stopBits;
    d->Line.Parity = parity;
    return TD2XXStatus::Ok;
}

TD2XXStatus TFakeD2XXDriver::SetFlowControl(TD2XXHandle handle, std::uint16_t flow, std::uint8_t xon,
                                            std::uint8_t xoff)
{
    std::lock_guard lock(mutex_);
    const TD2XXStatus injected = Enter(TD2XXCall::SetFlowControl, "SetFlowControl " + std::to_string(flow) + " " +
                                                                      std::to_string(xon) + " " + std::to_string(xoff));
    if (injected != TD2XXStatus::Ok) return injected;
    TDeviceState* d = nullptr;
    if (const TD2XXStatus s = Open(handle, d); s != TD2XXStatus::Ok) return s;
    d->Line.Flow = flow;
    return TD2XXStatus::Ok;
}

TD2XXStatus TFakeD2XXDriver::SetTimeouts(TD2XXHandle handle, std::uint32_t readMs, std::uint32_t writeMs)
{
    std::lock_guard lock(mutex_);
    const TD2XXStatus injected =
        Enter(TD2XXCall::SetTimeouts, "SetTimeouts " + std::to_string(readMs) + " " + std::to_string(writeMs));
    if (injected != TD2XXStatus::Ok) return injected;
    TDeviceState* d = nullptr;
    if (const TD2XXStatus s = Open(handle, d); s != TD2XXStatus::Ok) return s;
    d->Line.ReadTimeoutMs = readMs;
    d->Line.WriteTimeoutMs = writeMs;
    return TD2XXStatus::Ok;
}

TD2XXStatus TFakeD2XXDriver::Purge(TD2XXHandle handle, std::uint32_t mask)
{
    std::lock_guard lock(mutex_);
    const TD2XXStatus injected = Enter(TD2XXCall::Purge, "Purge " + std::to_string(mask));
    if (injected != TD2XXStatus::Ok) return injected;
    TDeviceState* d = nullptr;
    if (const TD2XXStatus s = Open(handle, d); s != TD2XXStatus::Ok) return s;
    // Other bits change nothing here, so what TakeTx and Writes return survives a purge.
    if (mask & PurgeRx) {
        d->Rx.clear();
        ++d->Purges;
    }
    return TD2XXStatus::Ok;
}

TD2XXStatus TFakeD2XXDriver::GetStatus(TD2XXHandle handle, std::uint32_t& rxBytes, std::uint32_t& txBytes,
                                       std::uint32_t& eventStatus)
{
    rxBytes = txBytes = eventStatus = 0;
    PumpPeer(handle);
    std::lock_guard lock(mutex_);
    // Not recorded: the status is asked in loops and would bury the other calls.
    if (const TD2XXStatus injected = Injected(TD2XXCall::GetStatus); injected != TD2XXStatus::Ok) return injected;
    TDeviceState* d = nullptr;
    if (const TD2XXStatus s = Open(handle, d); s != TD2XXStatus::Ok) return s;
    rxBytes = static_cast<std::uint32_t>(d->Rx.size());
    return TD2XXStatus::Ok;
}

// Polls until count bytes have come or the read timeout has passed, and answers Ok either way, so
// the caller must look at read. With a 300 ms timeout, 4 bytes wanted and 1 queued, it returns Ok
// with read 1 after about 300 ms. A timeout of 0 makes a single pass. When the device goes away
// midway, the error comes with the bytes read so far.
TD2XXStatus TFakeD2XXDriver::Read(TD2XXHandle handle, std::uint8_t* buffer, std::uint32_t count,
                                  std::uint32_t& read)
{
    read = 0;
    IClock& clock = Clock();
    const std::uint64_t start = clock.TickMs();
    for (;;) {
        PumpPeer(handle);
        {
            std::lock_guard lock(mutex_);
            // Reads are not recorded either (one per byte), but can fail.
            if (const TD2XXStatus injected = Injected(TD2XXCall::Read); injected != TD2XXStatus::Ok) return injected;
            TDeviceState* d = nullptr;
            if (const TD2XXStatus s = Open(handle, d); s != TD2XXStatus::Ok) return s;
            while (read < count && !d->Rx.empty()) {
                buffer[read++] = d->Rx.front();
                d->Rx.pop_front();
            }
            if (read == count || clock.TickMs() - start >= d->Line.ReadTimeoutMs) return TD2XXStatus::Ok;
        }
        // mutex_ is free during the wait, so another thread can push bytes, unplug the device or
        // close the handle.
        clock.SleepMs(1);
    }
}

TD2XXStatus TFakeD2XXDriver::Write(TD2XXHandle handle, const std::uint8_t* buffer, std::uint32_t count,
                                   std::uint32_t& written)
{
    written = 0;
    // Held from the record through to HostWrote, so writes from several threads reach the peer in
    // the order they were recorded.
    std::lock_guard calls(peerMutex_);
    ID2XXPeer* peer = nullptr;
    {
        std::lock_guard lock(mutex_);
        const TD2XXStatus injected = Enter(TD2XXCall::Write, "Write " + std::to_string(count));
        if (injected != TD2XXStatus::Ok) return injected;
        TDeviceState* d = nullptr;
        if (const TD2XXStatus s = Open(handle, d); s != TD2XXStatus::Ok) return s;
        const std::string bytes(reinterpret_cast<const char*>(buffer), count);
        d->Tx += bytes;
        d->Writes.push_back(bytes);
        written = count;
        peer = d->Peer;
    }
    if (peer) peer->HostWrote(buffer, count);
    return TD2XXStatus::Ok;
}

TD2XXStatus TFakeD2XXDriver::GetCommState(TD2XXHandle handle)
{
    std::lock_guard lock(mutex_);
    const TD2XXStatus injected = Enter(TD2XXCall::GetCommState, "GetCommState");
    if (injected != TD2XXStatus::Ok) return injected;
    TDeviceState* d = nullptr;
    return Open(handle, d);
}

TD2XXStatus TFakeD2XXDriver::Close(TD2XXHandle handle)
{
    std::lock_guard lock(mutex_);
    const TD2XXStatus injected = Enter(TD2XXCall::Close, "Close");
    TDeviceState* d = nullptr;
    // The status is not used: an unplugged device answers IoError but still has a handle to
    // release. An unknown handle gives InvalidHandle even when a failure was injected.
    Open(handle, d);
    if (!d) return TD2XXStatus::InvalidHandle;
    // The handle is given up even when the call reports an error.
    d->Handle = 0;
    // Unread input does not carry over to the next open; Tx, Writes and Purges do.
    d->Rx.clear();
    return injected;
}

}  // namespace qvp
