#include "core/Connections/ActiveConnection.h"

#include "core/Connections/D2XXConn.h"
#include "core/Connections/SerialConn.h"
#include "core/Logging/LogManager.h"

TActiveConnection::TActiveConnection(TLogFile& communicationLog)
    : TActiveConnection(communicationLog, TLogManager::Instance().SoftwareLog())
{
}

TActiveConnection::TActiveConnection(TLogFile& communicationLog, TLogFile& softwareLog) : CommLog(communicationLog)
{
    CommLog.Info("----- CONNECTION START -----", __FILE__, __LINE__);
    State = std::make_unique<TConnectionState>(softwareLog, communicationLog);
    UseD2XX();
}

TActiveConnection::~TActiveConnection()
{
    CommLog.Info("----- CONNECTION EXIT -----", __FILE__, __LINE__);
    // The link first: closing it still switches the state's connection type.
    // Someone may still hold a share of it; it is closed all the same.
    Communicator->bDisconnect();
    Communicator.reset();
    State.reset();
}

bool TActiveConnection::bConnect()
{
    TMXLock lock(Mutex);
    const bool connected = Communicator->bConnect();
    if (connected) Communicator->PurgeRx();
    return connected;
}

bool TActiveConnection::bDisconnect()
{
    TMXLock lock(Mutex);
    return Communicator->bDisconnect();
}

ICommunicator& TActiveConnection::GetCommunicator()
{
    TMXLock lock(Mutex);
    return *Communicator;
}

std::shared_ptr<ICommunicator> TActiveConnection::SharedCommunicator()
{
    TMXLock lock(Mutex);
    return Communicator;
}

// Locked as well: another thread may be switching the link.
bool TActiveConnection::IsD2XX()
{
    TMXLock lock(Mutex);
    return Communicator && Communicator->bIsD2XX();
}

bool TActiveConnection::IsSerial()
{
    TMXLock lock(Mutex);
    return Communicator && Communicator->bIsSerial();
}

void TActiveConnection::Replace(std::shared_ptr<ICommunicator> next)
{
    TMXLock lock(Mutex);
    // The old link is closed (a USB link logs and sets the disconnected
    // type) before the new one is in place; a holder of a share keeps it
    // closed until it lets go.
    if (Communicator) Communicator->bDisconnect();
    Communicator.reset();
    State->ForgetKeptType();
    Communicator = std::move(next);
    Communicator->PurgeRx();
}

void TActiveConnection::UseD2XX()
{
    if (IsD2XX()) return;
    Replace(std::make_unique<TD2XXConn>(CommLog, *State));
}

void TActiveConnection::UseSerialPort(const std::string& portName)
{
    auto next = std::make_unique<TSerialConn>(CommLog, *State);
    next->SetPortName(portName);
    {
        TMXLock lock(Mutex);
        auto* current = dynamic_cast<TSerialConn*>(Communicator.get());
        if (current && current->DeviceName() == next->DeviceName()) return;
        // Another port: the old one is closed the ordinary way, with its log line.
        if (current) current->bDisconnect();
    }
    Replace(std::move(next));
}

void TActiveConnection::Stop() { State->SetOverrideCancel(true); }
