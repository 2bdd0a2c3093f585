/*
 * Logs the switch to UNKNOWN on construction; Clone() goes through the constructor and logs it
 * again.
 */
#include "core/Connections/Types/UnknownType.h"

TUnknownType::TUnknownType(TLogFile& softwareLog, TLogFile& communicationLog) : IConnectionType(softwareLog, communicationLog)
{
    LogSwitch(Name(), __FILE__, __LINE__);
}

std::unique_ptr<IConnectionType> TUnknownType::Clone() { return std::make_unique<TUnknownType>(SoftwareLog, CommunicationLog); }
