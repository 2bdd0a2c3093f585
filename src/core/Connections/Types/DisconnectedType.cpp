/*
 * Logs the switch under the name UNKNOWN when an object is built, and so for a clone too.
 */
#include "core/Connections/Types/DisconnectedType.h"

TDisconnectedType::TDisconnectedType(TLogFile& softwareLog, TLogFile& communicationLog) : IConnectionType(softwareLog, communicationLog)
{
    LogSwitch(Name(), __FILE__, __LINE__);
}

std::unique_ptr<IConnectionType> TDisconnectedType::Clone() { return std::make_unique<TDisconnectedType>(SoftwareLog, CommunicationLog); }
