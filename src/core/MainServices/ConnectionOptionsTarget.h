#pragma once
// What the connection options dialog changes before it records the command
// of the button that closed it: which link the active connection uses, and
// the wanted modem power to the tool. The connection manager implements it.
#include <string>

class IConnectionOptionsTarget {
public:
    virtual ~IConnectionOptionsTarget() = default;

    virtual void UseD2XXConnection() = 0;
    virtual void UseSerialConnection(const std::string& portName) = 0;
    // Power to the tool; low level 12 V, otherwise 26.5 V.
    virtual bool GetWantedPower() = 0;
    virtual bool GetWantedLowPower() = 0;
    virtual void SetWantedPower(bool power, bool lowPower) = 0;
};
