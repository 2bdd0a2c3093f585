#pragma once
// The utility's holder of the link: the active connection (a USB link at
// first), opened by port name or by the USB device search, with the
// connection dialog as the fallback when the search finds nothing. The
// modem thread owns it; the commands and the dialogs reach the link
// through it.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/Connections/ActiveConnection.h"
#include "core/Logging/LogFile.h"

namespace qvp {
class IDeviceWatcher;
}

namespace Telvinar {

class TConnections {
public:
    // `settingsPath`: the settings file naming extra serial devices.
    TConnections(TLogFile& communicationLog, TLogFile& softwareLog, qvp::IDeviceWatcher& watcher,
                 std::string settingsPath);
    ~TConnections();
    TConnections(const TConnections&) = delete;
    TConnections& operator=(const TConnections&) = delete;

    // The current communicator, shared: it stays usable (closed) for a
    // holder after the dialog replaced it.
    std::shared_ptr<ICommunicator> GetCommunicator();
    TActiveConnection& ActiveConnection() { return *Active; }

    // A port path opens that serial port, once it is known to be a serial
    // port of this computer; an empty name searches the USB devices. On a
    // refused port `refusal` says why and nothing is opened.
    bool Connect(const std::string& portName, std::string& refusal);
    void ConnectD2XX();
    void ConnectSerial(const std::string& portName);
    // The USB device search, then the connection dialog when it finds
    // nothing; whether the link is open afterwards. Modem thread.
    bool EnsureConnected();
    // Resets the modem records and closes the link.
    bool Disconnect();
    // The connection dialog, modally; user-interface thread.
    void ShowConnectionOptions();

    // The serial ports this computer offers now (the dialog's list).
    std::vector<std::string> SerialPorts();
    qvp::IDeviceWatcher& DeviceWatcher() { return Watcher; }

    // An attenuation setting the dialog sent to a modem ("A", or "M" and the
    // level). The modems do not answer one: the command that opened the
    // dialog takes the settings afterwards, reports them and reads the
    // modems' status. Any thread.
    struct TAttenuationSent {
        bool Uphole = true;
        std::string Code;
    };
    void NoteAttenuationSent(bool uphole, const std::string& code);
    std::vector<TAttenuationSent> TakeAttenuationsSent();

private:
    TLogFile& SoftwareLog;
    qvp::IDeviceWatcher& Watcher;
    std::string SettingsPath;
    std::unique_ptr<TActiveConnection> Active;
    std::mutex SentMutex;
    std::vector<TAttenuationSent> Sent;
};

}  // namespace Telvinar
