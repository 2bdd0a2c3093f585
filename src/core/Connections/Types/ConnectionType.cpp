/*
 * Shared parts of the connection types: the line announcing a switch, written to the communication
 * log before the software log, and the time-out values handed out under TypeMutex.
 */
#include "core/Connections/Types/ConnectionType.h"

IConnectionType::IConnectionType(TLogFile& softwareLog, TLogFile& communicationLog)
    : SoftwareLog(softwareLog), CommunicationLog(communicationLog)
{
}

void IConnectionType::LogSwitch(const std::string& name, const char* source, int line)
{
    const std::string text = "Switched to '" + name + "' connection type.";
    CommunicationLog.Info(text, source, line);
    SoftwareLog.Info(text, source, line);
}

std::uint32_t IConnectionType::Locked(std::uint32_t value)
{
    TMXLock lock(TypeMutex);
    return value;
}
