/*
 * Builds the modem connection type and its clones, which refer to the same modem communicator, and
 * guards the new-modem flag with TypeMutex for both reading and writing.
 */
#include "core/Connections/Types/ModemType.h"

TModemType::TModemType(TModemCommunicator& modem, TLogFile& softwareLog, TLogFile& communicationLog)
    : IConnectionType(softwareLog, communicationLog), Modem(modem)
{
    LogSwitch(Name(), __FILE__, __LINE__);
}

std::unique_ptr<IConnectionType> TModemType::Clone()
{
    return std::make_unique<TModemType>(Modem, SoftwareLog, CommunicationLog);
}

bool TModemType::IsNewModem()
{
    TMXLock lock(TypeMutex);
    return NewModem;
}

void TModemType::SetNewModem(bool flag)
{
    TMXLock lock(TypeMutex);
    NewModem = flag;
}
