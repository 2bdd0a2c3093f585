#pragma once
// What the connection options dialog shows of the current link when it opens,
// and changes before it records the command of the button that closed it:
// which link the active connection uses, and the wanted modem power to the
// tool. The connection manager implements it.
#include <string>

class IConnectionOptionsTarget {
public:
    virtual ~IConnectionOptionsTarget() = default;

    // The current communicator: a serial port (else USB), and its port name
    // (a device path for a serial port, empty while it is closed).
    virtual bool IsSerialConnection() = 0;
    virtual std::string ConnectionPortName() = 0;
    virtual void UseD2XXConnection() = 0;
    virtual void UseSerialConnection(const std::string& portName) = 0;
    // Power to the tool; low level 12 V, otherwise 26.5 V.
    virtual bool GetWantedPower() = 0;
    virtual bool GetWantedLowPower() = 0;
    virtual void SetWantedPower(bool power, bool lowPower) = 0;
};
