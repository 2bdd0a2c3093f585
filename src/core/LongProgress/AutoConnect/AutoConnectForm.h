#pragma once
// The auto-connect operation as a long operation: its worker
// TAutoConnectThread finds how the tool is attached, checks the wireline
// and the modems, settles the tool's power and sets the tool up, while the
// window shows the steps. A serial device plugged in while the window shows
// a failed result closes it, so the connection can be tried again at once.
#include <string>

#include "core/LongProgress/LongProgress.h"
#include "platform/DeviceWatcher.h"

class TConnectionManager;
class TLogFile;
class TModemCommunicator;
class TQVTool;

class TAutoConnectForm : public TLongProgress {
public:
    static constexpr const char* UtilityOfferText = "Failed to communicate using wireline modem.";

    // Logs to the log manager's software and packets logs; the data folder
    // (per-tool cache, modem history) is the log manager's base folder.
    TAutoConnectForm(TQVTool& tool, TConnectionManager& manager);
    TAutoConnectForm(TQVTool& tool, TConnectionManager& manager, TLogFile& softwareLog, TLogFile& packetsLog,
                     const std::string& dataFolder);
    ~TAutoConnectForm() override;

    // Success when the tool record holds a whole digest and all system
    // information; a failure on a modem link offers the modem utility first.
    bool Run() override;
    // Raises the link's stop flag: pending reads end empty, sends are refused.
    void Stop() override;

    // User-interface thread: a serial device that arrives adds a line and,
    // when no run is active, closes the window. Anything else is ignored.
    void WMDeviceChange(qvp::EDeviceChange change, const std::string& devicePath);
    // Follows `watcher` (may be absent) while the window exists.
    void WatchDevices(qvp::IDeviceWatcher* watcher);

    TConnectionManager& Manager() { return ConnectionManager; }
    TModemCommunicator& ModemCommunicator() { return Modems; }
    TLogFile& SoftwareLogFile() { return Software; }
    TLogFile& PacketsLogFile() { return Packets; }
    TQVTool& Tool() { return QVTool; }
    const std::string& DataFolder() const { return Data; }

private:
    TConnectionManager& ConnectionManager;
    TModemCommunicator& Modems;
    TLogFile& Software;
    TQVTool& QVTool;
    TLogFile& Packets;
    std::string Data;
    qvp::IDeviceWatcher* Watcher = nullptr;
    int Subscription = 0;
};
