/*
 * Announces the direct link in both logs on construction; a clone is built through the same
 * constructor, so cloning logs the switch again.
 */
#include "core/Connections/Types/DirectType.h"

TDirectType::TDirectType(TLogFile& softwareLog, TLogFile& communicationLog) : IConnectionType(softwareLog, communicationLog)
{
    LogSwitch(Name(), __FILE__, __LINE__);
}

std::unique_ptr<IConnectionType> TDirectType::Clone() { return std::make_unique<TDirectType>(SoftwareLog, CommunicationLog); }

// Writes log lines only; the object's state does not change.
void TDirectType::HandleRxError()
{
    CommunicationLog.Error("Handling Rx Error", __FILE__, __LINE__);
    SoftwareLog.Info("Communication Reestablished", __FILE__, __LINE__);
    CommunicationLog.Info("Rx Error Handled. Continuing Communication.", __FILE__, __LINE__);
}
