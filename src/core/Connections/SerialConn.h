#pragma once
// The communicator over a serial device (a USB-serial adapter, a real port,
// or in tests a pseudo-terminal). Port names are device paths; a bare name
// such as "ttyUSB0" is looked up under /dev.
#include <string>

#include "Connections/Communicator.h"
#include "platform/SerialPort.h"

class TSerialConn : public ICommunicator {
public:
    static constexpr std::uint32_t ReadTimeoutMs = 500;
    static constexpr std::uint32_t WriteTimeoutMs = 500;

    TSerialConn(TLogFile& communicationLog, TConnectionState& state);
    ~TSerialConn() override;  // closes an open port without a log line

    // Ignored while the port is open.
    void SetPortName(const std::string& name);
    // The device path the link opens ("/dev/ttyUSB0"), also while closed.
    const std::string& DeviceName() const { return Port.DeviceName(); }

    bool bSetTimeouts(std::uint32_t readMs, std::uint32_t writeMs) override;
    bool bConnect() override;
    bool bDisconnect() override;
    bool bIsConnected() override;
    std::size_t iRxQueueCount() override;
    bool bIsDevicePresent() override;
    void PurgeRx() override;
    std::string PortName() override;
    bool bTxChar(std::uint8_t byte) override;
    bool bTxChars(const std::uint8_t* bytes, std::size_t count) override;
    bool bIsSerial() override { return true; }
    bool bIsD2XX() override { return false; }

protected:
    TRxAttempt RxAttempt(std::uint8_t& byte) override;
    const char* ClassName() const override { return "TSerialConn"; }
    const char* SourceFile() const override { return __FILE__; }

private:
    bool bSend(const std::uint8_t* bytes, std::size_t count, bool highAsChar, const char* method);
    void Configure();

    qvp::TSerialPort Port;
};
