#pragma once
// The modem state as the connection state owns it. The command sequences
// that fetch the listings over a communicator are added here.
#include "Lintrel/ModemState.h"

class TModemCommunicator : public TModemState {
public:
    TModemCommunicator() = default;
};
