/*
 * Runs the link over an FTDI USB device through the D2XX driver. Opening lets the first free
 * device with a known description set the shared connection type, then opens it and sets up the
 * line. Handle is the state the other methods turn on: zero means closed, and receive calls then
 * end at once. Sends pass through the inherited framing and are recorded in the connection state;
 * received bytes come singly through RxAttempt or as a block through iRxInput.
 */
#include "core/Connections/D2XXConn.h"

#include <algorithm>
#include <vector>

#include "core/Connections/ConnectionState.h"

using qvp::TD2XXStatus;

namespace {

// Searching backwards from position 0 can match only at the start, so the rest of the text is not
// scanned.
bool BeginsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

TD2XXConn::TD2XXConn(TLogFile& communicationLog, TConnectionState& state, qvp::ID2XXDriver& driver)
    : ICommunicator(communicationLog, state), Driver(driver)
{
    Kind = "D2XX";
}

TD2XXConn::~TD2XXConn()
{
    // A link closed before (and replaced since) must not touch the state
    // its successor now uses.
    if (Handle != 0) bDisconnect();
    Handle = 0;
}

bool TD2XXConn::bSetTimeouts(std::uint32_t readMs, std::uint32_t writeMs)
{
    // Lasts only while this device is open: the next bConnect goes through Configure, which sets
    // 500 ms for both again.
    return Driver.SetTimeouts(Handle, readMs, writeMs) == TD2XXStatus::Ok;
}

bool TD2XXConn::bConnect()
{
    // An open link is kept as it is, with no new search and no second line set-up.
    if (Handle != 0) return true;
    std::uint32_t count = 0;
    if (Driver.CreateDeviceInfoList(count) != TD2XXStatus::Ok) {
        CommLog.Error("Create Device List Error", __FILE__, __LINE__);
        return false;
    }
    CommLog.Verbose("Created Device List", __FILE__, __LINE__);
    std::vector<qvp::TD2XXDeviceInfo> devices;
    if (Driver.GetDeviceInfoList(devices) != TD2XXStatus::Ok) {
        CommLog.Error("Get Device List Error.", __FILE__, __LINE__);
        return false;
    }
    for (const auto& device : devices) {
        CommLog.Info("Checking Device: " + device.Description, __FILE__, __LINE__);
        // Tested before the description, because a match changes the shared connection type and a
        // device in use must not do that.
        if (device.IsOpened()) {
            CommLog.Verbose("Device Already Connected", __FILE__, __LINE__);
            continue;
        }
        if (!MatchDescription(device.Description)) {
            CommLog.Verbose("Not Correct Device", __FILE__, __LINE__);
            continue;
        }
        qvp::TD2XXHandle handle = 0;
        // The first match decides: if it does not open, the search ends here and later devices are
        // not tried.
        const TD2XXStatus opened = Driver.OpenBySerialNumber(device.SerialNumber, handle);
        if (opened != TD2XXStatus::Ok || handle == 0) {
            // The match has set the type already; with no device there is no link.
            CommLog.Error("Open Device Error: " + device.SerialNumber + " (" + qvp::D2XXStatusText(opened) + ")",
                          __FILE__, __LINE__);
            State.SetDisconnected();
            return false;
        }
        // Handle and SerialNumber must be set before Configure, which talks to the device through
        // the one and may use the other as the port text.
        Handle = handle;
        SerialNumber = device.SerialNumber;
        Configure();
        CommLog.Info("Connected to tool", __FILE__, __LINE__);
        // Bytes received before the line was set up are dropped, so they cannot be taken for the
        // answer to the first command.
        PurgeRx();
        return true;
    }
    CommLog.Error("No Matches In Device List", __FILE__, __LINE__);
    return false;
}

bool TD2XXConn::MatchDescription(const std::string& description)
{
    if (BeginsWith(description, D2XXDeviceDescriptions::Tool)) {
        State.SetDirect();
        CommLog.Info("Connected By: DIRECT", __FILE__, __LINE__);
        return true;
    }
    // This text also begins with the NewModem text, so testing NewModem first would report an
    // older interface as a new one.
    if (BeginsWith(description, D2XXDeviceDescriptions::OldModem)) {
        State.SetModem();
        State.SetNewModem(false);
        CommLog.Info("Connected By: OLD MODEM", __FILE__, __LINE__);
        return true;
    }
    if (BeginsWith(description, D2XXDeviceDescriptions::NewModem)) {
        State.SetModem();
        State.SetNewModem(true);
        CommLog.Info("Connected By: NEW MODEM", __FILE__, __LINE__);
        return true;
    }
    CommLog.Warn("Description Not Recognized", __FILE__, __LINE__);
    return false;
}

void TD2XXConn::Configure()
{
    // A negative number, even with an Ok status, means there is no port to show. Port 5 gives
    // "COM5"; without a port the serial number is shown, or "USB" if that is empty too.
    std::int32_t port = -1;
    if (Driver.GetComPortNumber(Handle, port) == TD2XXStatus::Ok && port >= 0)
        PortText = "COM" + std::to_string(port);
    else
        PortText = SerialNumber.empty() ? "USB" : SerialNumber;
    if (Driver.SetBaudRate(Handle, BaudRate) != TD2XXStatus::Ok)
        CommLog.Error("BaudRate set error.", __FILE__, __LINE__);
    if (Driver.SetDataCharacteristics(Handle, qvp::WordLength8, qvp::StopBits1, qvp::ParityNone) != TD2XXStatus::Ok)
        CommLog.Error("Data Characteristics set error.", __FILE__, __LINE__);
    if (Driver.SetFlowControl(Handle, qvp::FlowNone, 0, 0) != TD2XXStatus::Ok)
        CommLog.Error("Flow Control set error.", __FILE__, __LINE__);
    if (Driver.SetTimeouts(Handle, ReadTimeoutMs, WriteTimeoutMs) != TD2XXStatus::Ok)
        CommLog.Error("Read/Write Timeout set error.", __FILE__, __LINE__);
    CommLog.Info("9600, 8Bits, 1STOPBIT, NOPARITY, NOFLOW", __FILE__, __LINE__);
}

bool TD2XXConn::bDisconnect()
{
    // With nothing open only the driver call is left out: the log line and the disconnected type
    // still follow, which is why the destructor tests Handle before calling this.
    if (Handle != 0) Driver.Close(Handle);
    Handle = 0;
    PortText.clear();
    SerialNumber.clear();
    CommLog.Info("D2XX CONNECTION CLOSED", __FILE__, __LINE__);
    State.SetDisconnected();
    return true;
}

std::size_t TD2XXConn::iRxQueueCount()
{
    // Zero stands for an empty queue, a closed link and a failed status query alike, so it does
    // not prove that the link works.
    if (Handle == 0) return 0;
    std::uint32_t rx = 0, tx = 0, events = 0;
    if (Driver.GetStatus(Handle, rx, tx, events) != TD2XXStatus::Ok) return 0;
    return rx;
}

// Asks the driver, unlike bIsConnected, which looks only at Handle; RxAttempt uses this to tell a
// passing error from a device that has gone.
bool TD2XXConn::bIsDevicePresent() { return Handle != 0 && Driver.GetCommState(Handle) == TD2XXStatus::Ok; }

void TD2XXConn::PurgeRx()
{
    if (Handle != 0) Driver.Purge(Handle, qvp::PurgeRx);
}

std::string TD2XXConn::PortName() { return PortText.empty() ? "-" : PortText; }

bool TD2XXConn::bSend(const std::uint8_t* bytes, std::size_t count, const char* method)
{
    std::vector<std::uint8_t> wire;
    std::string trace;
    FrameForWire(bytes, count, false, wire, trace);
    std::uint32_t written = 0;
    const TD2XXStatus status =
        Driver.Write(Handle, wire.data(), static_cast<std::uint32_t>(wire.size()), written);
    // Recorded before the status is looked at, so a failed write also restarts the time since the
    // last send.
    State.RecordTx();
    if (status != TD2XXStatus::Ok) {
        CommLog.Error(CommLogPrefixes::FailedSend + trace, __FILE__, __LINE__);
        return false;
    }
    CommLog.Traffic(CommLogPrefixes::Send + trace, std::string(ClassName()) + "::" + method);
    return true;
}

bool TD2XXConn::bTxChar(std::uint8_t byte)
{
    if (Handle == 0) return false;
    return bSend(&byte, 1, "bTxChar");
}

// The link is not tested first: a send on a closed link fails in the driver
// and is logged.
bool TD2XXConn::bTxChars(const std::uint8_t* bytes, std::size_t count)
{
    // A null pointer counts as an empty send and still passes through the framing and the driver.
    if (!bytes) count = 0;
    return bSend(bytes, count, "bTxChars");
}

std::size_t TD2XXConn::iRxInput(std::uint8_t* buffer, std::size_t size)
{
    if (!buffer || size < 2) return 0;
    // Empty text is stored first, so the returns below leave a terminated buffer.
    buffer[0] = 0;
    if (Handle == 0) return 0;
    std::uint32_t rx = 0, tx = 0, events = 0;
    if (Driver.GetStatus(Handle, rx, tx, events) != TD2XXStatus::Ok) {
        CommLog.Error("Get Status Failed", __FILE__, __LINE__);
        return 0;
    }
    if (rx < 1) return 0;
    // Room is kept for the terminator. With 40 bytes queued and a size of 16, 14 are read, the
    // terminator goes to index 14 and 26 bytes stay queued for the next call.
    const auto want = static_cast<std::uint32_t>(std::min<std::size_t>(rx, size - 2));
    std::uint32_t read = 0;
    if (Driver.Read(Handle, buffer, want, read) != TD2XXStatus::Ok) {
        CommLog.Error("Read Failed", __FILE__, __LINE__);
        buffer[0] = 0;
        return 0;
    }
    // The count is capped at what was asked for, which keeps the terminator inside the buffer.
    read = std::min(read, want);
    buffer[read] = 0;
    std::string trace;
    for (std::uint32_t i = 0; i < read; ++i) RenderRxByte(trace, buffer[i], !Mode.IsReadAscii());
    LogRxTrace(trace, "iRxInput");
    return read;
}

ICommunicator::TRxAttempt TD2XXConn::RxAttempt(std::uint8_t& byte)
{
    if (Handle == 0) return TRxAttempt::Failed;
    std::uint32_t read = 0;
    const TD2XXStatus status = Driver.Read(Handle, &byte, 1, read);
    // Ok without a byte means the driver's own time-out ran out, which is no failure: the caller
    // may try again until its deadline.
    if (status == TD2XXStatus::Ok) return read == 1 ? TRxAttempt::Byte : TRxAttempt::Nothing;
    // A passing error is tried again; a device that has gone would fail every
    // try at once until the deadline, so the read ends.
    if (bIsDevicePresent()) return TRxAttempt::Nothing;
    CommLog.Error(std::string("Read Failed: ") + qvp::D2XXStatusText(status), __FILE__, __LINE__);
    return TRxAttempt::Failed;
}

void TD2XXConn::OnRxGaveUp() { State.HandleRxError(); }
