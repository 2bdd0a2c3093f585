#pragma once
// The communicator over an FTDI USB device: the tool's own USB interface or
// the wireline interface in front of the two modems. Opening searches the
// devices for a known description, opens the first free match by its serial
// number and sets the connection type from the description.
#include <array>
#include <string>

#include "core/Connections/Communicator.h"
#include "platform/D2XXDriver.h"

// The known descriptions, tested in this order (an older wireline interface
// before the newer one, whose text begins the same way).
namespace D2XXDeviceDescriptions {
inline constexpr const char* Tool = "KRV 4KZDGyro";
inline constexpr const char* OldModem = "KRV Wireline Interface R0";
inline constexpr const char* NewModem = "KRV Wireline Interface";
}  // namespace D2XXDeviceDescriptions

class TD2XXConn : public ICommunicator {
public:
    static constexpr std::uint32_t BaudRate = 9600;
    static constexpr std::uint32_t ReadTimeoutMs = 500;
    static constexpr std::uint32_t WriteTimeoutMs = 500;

    TD2XXConn(TLogFile& communicationLog, TConnectionState& state, qvp::ID2XXDriver& driver = qvp::D2XXDriver());
    // Closes the device and logs it like bDisconnect, also when nothing was open.
    ~TD2XXConn() override;

    bool bSetTimeouts(std::uint32_t readMs, std::uint32_t writeMs) override;
    bool bConnect() override;
    bool bDisconnect() override;
    bool bIsConnected() override { return Handle != 0; }
    std::size_t iRxQueueCount() override;
    bool bIsDevicePresent() override;
    void PurgeRx() override;
    // "COM5" where the system gives the device a port number, else its
    // serial number; "-" while closed.
    std::string PortName() override;
    bool bTxChar(std::uint8_t byte) override;
    bool bTxChars(const std::uint8_t* bytes, std::size_t count) override;
    std::size_t iRxInput(std::uint8_t* buffer, std::size_t size) override;
    bool bIsSerial() override { return false; }
    bool bIsD2XX() override { return true; }

    // Sets the connection type for a known description; false otherwise.
    bool MatchDescription(const std::string& description);
    // The line set-up after opening; a failed step is logged and skipped.
    void Configure();

protected:
    TRxAttempt RxAttempt(std::uint8_t& byte) override;
    const char* ClassName() const override { return "TD2XXConn"; }
    const char* SourceFile() const override { return __FILE__; }
    void OnRxGaveUp() override;

private:
    bool bSend(const std::uint8_t* bytes, std::size_t count, const char* method);

    qvp::ID2XXDriver& Driver;
    qvp::TD2XXHandle Handle = 0;
    std::string PortText;
    std::string SerialNumber;  // of the open device
};
