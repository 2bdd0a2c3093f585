#pragma once
// The byte link to the tool: open, close, presence, waiting bytes, purge,
// port name, and the communication log its traffic goes to.
#include <cstdint>
#include <string>

#include "core/Logging/LogFile.h"
#include "core/common/MXLock.h"

class TConnectionState;

class IConnection {
public:
    IConnection(TLogFile& communicationLog, TConnectionState& state);
    virtual ~IConnection() = default;
    IConnection(const IConnection&) = delete;
    IConnection& operator=(const IConnection&) = delete;

    virtual bool bSetTimeouts(std::uint32_t readMs, std::uint32_t writeMs) = 0;
    virtual bool bConnect() = 0;
    virtual bool bDisconnect() = 0;
    virtual bool bIsConnected() = 0;
    // Received bytes waiting; 0 when closed or on an error.
    virtual std::size_t iRxQueueCount() = 0;
    virtual bool bIsDevicePresent() = 0;
    virtual void PurgeRx() = 0;
    virtual std::string PortName() = 0;
    // A descriptor that turns readable when bytes arrive, for a thread that
    // waits for them together with other events; -1 when the link is closed
    // or has none to offer (a USB link), which is then looked at again every
    // UnwatchedPollMs while it is open.
    virtual int RxWaitDescriptor() { return -1; }
    static constexpr std::uint64_t UnwatchedPollMs = 20;

    // "NOT CONNECTED", or type - kind - port ("Unknown - Serial - /dev/ttyUSB0").
    std::string Description();
    std::string TypeText();
    std::string KindText() const { return Kind; }
    std::string LastReceivedText();
    void DisableLogging();
    void ResumeLogging();

    TConnectionState& ConnectionState() { return State; }
    TLogFile& CommunicationLog() { return CommLog; }

protected:
    void SetLastReceivedText(std::string text);

    TLogFile& CommLog;
    TConnectionState& State;
    std::string Kind;

private:
    TMutex LastReceivedMutex;
    std::string LastReceived;
};
