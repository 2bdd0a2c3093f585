#pragma once
// The communicator over a serial device (a USB-serial adapter, a real port,
// or in tests a pseudo-terminal). Port names are device paths; a bare name
// such as "ttyUSB0" is looked up under /dev.
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "core/Connections/Communicator.h"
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
    // Bytes the kernel holds and bytes already taken from it but not read.
    std::size_t iRxQueueCount() override;
    bool bIsDevicePresent() override;
    void PurgeRx() override;
    std::string PortName() override;
    bool bTxChar(std::uint8_t byte) override;
    bool bTxChars(const std::uint8_t* bytes, std::size_t count) override;
    int RxWaitDescriptor() override { return Port.Descriptor(); }
    bool bIsSerial() override { return true; }
    bool bIsD2XX() override { return false; }

protected:
    TRxAttempt RxAttempt(std::uint8_t& byte) override;
    const char* ClassName() const override { return "TSerialConn"; }
    const char* SourceFile() const override { return __FILE__; }

private:
    static constexpr std::size_t ReadBlockSize = 4096;

    bool bSend(const std::uint8_t* bytes, std::size_t count, bool highAsChar, const char* method);
    void Configure();
    void DropReadAhead();

    qvp::TSerialPort Port;
    // What one read took from the port beyond the byte asked for: the reads
    // take what has arrived in one call, the communicator takes it byte by byte.
    std::mutex ReadAheadMutex;
    std::vector<std::uint8_t> ReadAhead;
    std::size_t ReadAheadNext = 0;
};
