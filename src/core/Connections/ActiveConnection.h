#pragma once
// The one holder of the tool link: the connection state, kept for the whole
// run, and the current communicator, a USB (D2XX) link by default or a serial
// port once one is chosen.
#include <memory>
#include <string>

#include "core/Connections/Communicator.h"
#include "core/Connections/ConnectionState.h"
#include "core/Logging/LogFile.h"
#include "core/common/MXLock.h"

class TActiveConnection {
public:
    // On the log manager's software log for the connection state.
    explicit TActiveConnection(TLogFile& communicationLog);
    TActiveConnection(TLogFile& communicationLog, TLogFile& softwareLog);
    ~TActiveConnection();
    TActiveConnection(const TActiveConnection&) = delete;
    TActiveConnection& operator=(const TActiveConnection&) = delete;

    // Opens the current link; on success its receive side is purged.
    bool bConnect();
    bool bDisconnect();
    // Stays owned here; a switch of link may delete it, so do not keep it across one.
    ICommunicator& GetCommunicator();
    // The current communicator as a share of its ownership: it stays alive
    // for the holder after a switch of link, closed, so that a holder then
    // only sees failed reads and writes.
    std::shared_ptr<ICommunicator> SharedCommunicator();
    bool IsD2XX();
    bool IsSerial();
    // A USB link in place of the current one; nothing changes when the
    // current link is USB already.
    void UseD2XX();
    // A closed serial link on that port in place of the current one; nothing
    // changes when the current link is a serial link on the same port.
    void UseSerialPort(const std::string& portName);
    // Raises the stop flag: pending reads give up, command bytes are refused.
    void Stop();

    TConnectionState& ConnectionState() { return *State; }

private:
    void Replace(std::shared_ptr<ICommunicator> next);

    TMutex Mutex;
    TLogFile& CommLog;
    std::unique_ptr<TConnectionState> State;
    std::shared_ptr<ICommunicator> Communicator;
};
