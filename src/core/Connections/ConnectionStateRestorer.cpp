#include "Connections/ConnectionStateRestorer.h"

#include "Connections/Communicator.h"

TConnectionStateRestorer::TConnectionStateRestorer(ICommunicator& communicator) : Communicator(communicator)
{
    Communicator.SaveModes();
}

TConnectionStateRestorer::~TConnectionStateRestorer()
{
    Communicator.RestoreModes();
    Communicator.ResumeLogging();
}
