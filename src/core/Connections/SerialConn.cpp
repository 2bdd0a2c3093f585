/*
 * Carries the communicator's bytes over one serial port: the single-byte and block sends meet in
 * bSend, which frames, writes and logs them, while RxAttempt fetches what has arrived as a block
 * and hands it out byte by byte from ReadAhead. Bytes left in that buffer count as received but
 * unread, so connecting, disconnecting and purging drop them and the queue count includes them.
 * ReadAheadMutex guards the buffer and its index. A port error while reading or counting closes
 * the link; a failed send is logged and leaves it open.
 */
#include "core/Connections/SerialConn.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "core/Connections/ConnectionState.h"

namespace {

std::string Lower(std::string s)
{
    // The unsigned char parameter matters: std::tolower is undefined for a negative char, which a
    // byte above 127 can be.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace

TSerialConn::TSerialConn(TLogFile& communicationLog, TConnectionState& state) : ICommunicator(communicationLog, state)
{
    Configure();
    Kind = "Serial";
}

TSerialConn::~TSerialConn() = default;

void TSerialConn::Configure()
{
    Port.SetDeviceName("");
    Port.SetReadTimeoutMs(ReadTimeoutMs);
    Port.SetWriteTimeoutMs(WriteTimeoutMs);
}

void TSerialConn::SetPortName(const std::string& name)
{
    if (Port.IsOpen()) return;
    // An empty name stays empty instead of becoming the bare directory "/dev/"; a leading '/'
    // marks a full path.
    if (name.empty() || name.front() == '/')
        Port.SetDeviceName(name);
    else
        Port.SetDeviceName("/dev/" + name);
}

bool TSerialConn::bSetTimeouts(std::uint32_t readMs, std::uint32_t writeMs)
{
    Port.SetReadTimeoutMs(readMs);
    Port.SetWriteTimeoutMs(writeMs);
    return true;
}

void TSerialConn::DropReadAhead()
{
    std::lock_guard lock(ReadAheadMutex);
    ReadAhead.clear();
    ReadAheadNext = 0;
}

bool TSerialConn::bConnect()
{
    if (Port.IsOpen()) return true;
    // Bytes left from an earlier link must not be handed out as the first answer on this one.
    DropReadAhead();
    CommLog.Info("Connecting To ComPort", __FILE__, __LINE__);
    // PortName() is still empty before the port opens, so the device path is logged here.
    CommLog.Info(Port.DeviceName(), __FILE__, __LINE__);
    try {
        Port.Open();
    } catch (const qvp::ESerialError& e) {
        CommLog.Error(e.what(), __FILE__, __LINE__);
        return false;
    }
    CommLog.Info("Connected Serial: " + PortName(), __FILE__, __LINE__);
    State.SetOpenedSerialType();
    return true;
}

bool TSerialConn::bDisconnect()
{
    if (!Port.IsOpen()) return true;
    DropReadAhead();
    try {
        Port.Close();
    } catch (const qvp::ESerialError&) {
        // The descriptor is released all the same; the link is closed.
    }
    CommLog.Info("SERIAL CONNECTION CLOSED", __FILE__, __LINE__);
    State.SetDisconnected();
    return true;
}

bool TSerialConn::bIsConnected() { return Port.IsOpen(); }

std::size_t TSerialConn::iRxQueueCount()
{
    if (!Port.IsOpen()) return 0;
    std::size_t taken = 0;
    {
        // The lock ends with this block because bDisconnect() below takes the same non-recursive
        // mutex through DropReadAhead().
        std::lock_guard lock(ReadAheadMutex);
        taken = ReadAhead.size() - ReadAheadNext;
    }
    try {
        return taken + Port.InputCount();
    } catch (const qvp::ESerialError& e) {
        CommLog.Error(e.what(), __FILE__, __LINE__);
        bDisconnect();
        return 0;
    }
}

bool TSerialConn::bIsDevicePresent()
{
    if (!Port.IsOpen()) return false;
    const std::string name = Lower(PortName());
    for (const auto& device : qvp::TSerialPort::EnumSerialDevices())
        if (Lower(device) == name) return true;
    // Pseudo-terminals are not listed; theirs goes when the other end closes.
    std::error_code ec;
    // With the error_code overload a failed lookup counts as absent instead of throwing.
    return name.rfind("/dev/pts/", 0) == 0 && std::filesystem::exists(PortName(), ec);
}

void TSerialConn::PurgeRx()
{
    if (!Port.IsOpen()) return;
    DropReadAhead();
    try {
        Port.PurgeInput();
    } catch (const qvp::ESerialError&) {
    }
}

std::string TSerialConn::PortName()
{
    if (!Port.IsOpen()) return "";
    const std::string& device = Port.DeviceName();
    // A device "/dev/COM3" is reported as "COM3"; "/dev/ttyUSB0" holds no "COM" and comes back
    // whole.
    const auto com = device.find("COM");
    return com == std::string::npos ? device : device.substr(com);
}

bool TSerialConn::bSend(const std::uint8_t* bytes, std::size_t count, bool highAsChar, const char* method)
{
    if (!Port.IsOpen()) return false;
    if (State.IsOverrideCancel()) return false;
    std::vector<std::uint8_t> wire;
    std::string trace;
    FrameForWire(bytes, count, highAsChar, wire, trace);
    try {
        Port.WriteBytes(wire.data(), wire.size());
    } catch (const qvp::ESerialError& e) {
        CommLog.Error(std::string(CommLogPrefixes::FailedSend) + e.what() + " -- " + trace, __FILE__, __LINE__);
        return false;
    }
    State.RecordTx();
    CommLog.Traffic(CommLogPrefixes::Send + trace, std::string("TSerialConn::") + method);
    return true;
}

bool TSerialConn::bTxChar(std::uint8_t byte) { return bSend(&byte, 1, true, "bTxChar"); }

bool TSerialConn::bTxChars(const std::uint8_t* bytes, std::size_t count)
{
    return bSend(bytes, count, false, "bTxChars");
}

// Serves the buffer first and reads the port only when it is used up. If one read brings 5 bytes,
// the first is returned and the other 4 are stored with the index at 0, so the next four calls are
// answered without another read.
ICommunicator::TRxAttempt TSerialConn::RxAttempt(std::uint8_t& byte)
{
    if (!Port.IsOpen()) return TRxAttempt::Failed;
    {
        std::lock_guard lock(ReadAheadMutex);
        if (ReadAheadNext < ReadAhead.size()) {
            byte = ReadAhead[ReadAheadNext++];
            return TRxAttempt::Byte;
        }
    }
    try {
        std::uint8_t block[ReadBlockSize];
        // The port is read without holding ReadAheadMutex, so a purge or queue count on another
        // thread does not wait for that mutex until the read ends.
        const std::size_t n = Port.Read(block, sizeof block, [this] { return State.IsOverrideCancel(); },
                                        State.OverrideCancelDescriptor());
        if (n == 0) return TRxAttempt::Nothing;
        byte = block[0];
        std::lock_guard lock(ReadAheadMutex);
        ReadAhead.assign(block + 1, block + n);
        ReadAheadNext = 0;
        return TRxAttempt::Byte;
    } catch (const qvp::ESerialError& e) {
        // The device went away (cable pulled): close rather than retry.
        CommLog.Error(std::string("Read Failed: ") + e.what(), __FILE__, __LINE__);
        bDisconnect();
        return TRxAttempt::Failed;
    }
}
