/*
 * Ties the saved framing flags to object lifetime, so an early return or exception in the scope
 * restores them too.
 */
#include "core/Connections/ConnectionStateRestorer.h"

#include "core/Connections/Communicator.h"

TConnectionStateRestorer::TConnectionStateRestorer(ICommunicator& communicator) : Communicator(communicator)
{
    Communicator.SaveModes();
}

TConnectionStateRestorer::~TConnectionStateRestorer()
{
    Communicator.RestoreModes();
    Communicator.ResumeLogging();
}
