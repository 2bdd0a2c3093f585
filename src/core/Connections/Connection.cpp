/*
 * Builds the display text of a link from its current state and guards the last received text with
 * a separate lock.
 */
#include "core/Connections/Connection.h"

#include "core/Connections/ConnectionState.h"

IConnection::IConnection(TLogFile& communicationLog, TConnectionState& state) : CommLog(communicationLog), State(state)
{
}

std::string IConnection::Description()
{
    // TypeText asks bIsConnected again, so a link that closes in between shows as "Not Connected"
    // followed by its kind and port.
    if (!bIsConnected()) return "NOT CONNECTED";
    return TypeText() + " - " + KindText() + " - " + PortName();
}

std::string IConnection::TypeText()
{
    if (!bIsConnected()) return "Not Connected";
    if (State.IsDirect()) return "Direct";
    if (State.IsModem()) return "Modem";
    return "Unknown";
}

std::string IConnection::LastReceivedText()
{
    TMXLock lock(LastReceivedMutex);
    return LastReceived;
}

void IConnection::SetLastReceivedText(std::string text)
{
    TMXLock lock(LastReceivedMutex);
    LastReceived = std::move(text);
}

void IConnection::DisableLogging() { CommLog.DisableLogging(); }

void IConnection::ResumeLogging() { CommLog.ResumeLogging(); }
