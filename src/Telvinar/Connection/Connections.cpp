/*
 * Chooses, opens and closes the utility's one link on behalf of the commands and dialogs. A link
 * kind is set on the active connection first and opened by a separate step, so Connect and
 * EnsureConnected both choose before they open. A named port must first pass the check against the
 * current port list. Attenuation settings take a path of their own, through a list under its own
 * mutex.
 */
#include "Telvinar/Connection/Connections.h"

#include <utility>

#include "Telvinar/Connection/SerialPortList.h"
#include "Telvinar/Connection/UtilityDialogs.h"
#include "core/Connections/ConnectionState.h"
#include "core/Connections/ModemCommunicator.h"
#include "platform/UiServices.h"

namespace Telvinar {

namespace {
constexpr const char* ConnectionsSource = "Connection\\Connections";
}

TConnections::TConnections(TLogFile& communicationLog, TLogFile& softwareLog, qvp::IDeviceWatcher& watcher,
                           std::string settingsPath)
    : SoftwareLog(softwareLog), Watcher(watcher), SettingsPath(std::move(settingsPath)),
      Active(std::make_unique<TActiveConnection>(communicationLog, softwareLog))
{
}

TConnections::~TConnections() = default;

std::shared_ptr<ICommunicator> TConnections::GetCommunicator() { return Active->SharedCommunicator(); }

bool TConnections::Connect(const std::string& portName, std::string& refusal)
{
    // Cleared at once, so text in it afterwards means the port was refused and not that opening it
    // failed.
    refusal.clear();
    if (portName.empty()) {
        SoftwareLog.Info("Connect D2XX", ConnectionsSource, __LINE__);
        ConnectD2XX();
        return Active->bConnect();
    }
    SoftwareLog.Info("Connect Port: " + portName, ConnectionsSource, __LINE__);
    // Whatever the command line names is opened only when it is a serial
    // port of this computer: any other file would be written to.
    const std::string device = ResolveListedPort(portName, SerialPorts());
    // The resolved path comes back and is the one opened, so the device checked and the device
    // opened are named alike.
    if (device.empty()) {
        refusal = "Port Not Opened: " + portName + " is not a serial port of this computer.";
        SoftwareLog.Error(refusal, ConnectionsSource, __LINE__);
        return false;
    }
    ConnectSerial(device);
    return Active->bConnect();
}

void TConnections::ConnectD2XX() { Active->UseD2XX(); }

void TConnections::ConnectSerial(const std::string& portName) { Active->UseSerialPort(portName); }

bool TConnections::EnsureConnected()
{
    Active->UseD2XX();
    if (Active->bConnect()) return true;
    (void)qvp::RunOnUiThread([this] { ShowConnectionOptions(); });
    // Asked afresh, because the dialog may have replaced the communicator and its own result is
    // dropped.
    return Active->GetCommunicator().bIsConnected();
}

bool TConnections::Disconnect()
{
    // The records are reset before closing, so they are cleared even when the close fails.
    Active->ConnectionState().ModemCommunicator().Reset();
    if (Active->bDisconnect()) {
        SoftwareLog.Info("Disconnected From Tool", ConnectionsSource, __LINE__);
        return true;
    }
    SoftwareLog.Error("Could Not Disconnect From Tool", ConnectionsSource, __LINE__);
    return false;
}

void TConnections::ShowConnectionOptions() { (void)TUtilityDialogs::ShowConnectionOptions(*this); }

std::vector<std::string> TConnections::SerialPorts() { return SerialPortList(Watcher, SettingsPath); }

void TConnections::NoteAttenuationSent(bool uphole, const std::string& code)
{
    std::lock_guard lock(SentMutex);
    Sent.push_back({uphole, code});
}

std::vector<TConnections::TAttenuationSent> TConnections::TakeAttenuationsSent()
{
    std::lock_guard lock(SentMutex);
    // The swap under the lock hands out each setting once and leaves the list empty.
    return std::exchange(Sent, {});
}

}  // namespace Telvinar
