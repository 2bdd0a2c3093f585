#pragma once
// The tool thread's owner of the link to the tool: the active connection
// (USB at start), the current communicator every action takes, and the
// commands of the connection options dialog run on the tool thread after
// the dialog closed on the user-interface thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/Connections/ActiveConnection.h"
#include "core/MainServices/ConnectionOptionsTarget.h"

class ICommunicator;
class IMainDialogs;
class TLogFile;
class TProgressView;
class TQVTool;

namespace qvp {
class IDeviceWatcher;
}

class TConnectionManager : public IConnectionOptionsTarget {
public:
    static constexpr const char* LogSource = "QVCommunicators\\ConnectionManager";
    static constexpr int StatusTries = 5;
    static constexpr int SystemInfoTries = 3;

    // On the log manager's software, packets and communication logs.
    TConnectionManager(TProgressView& progress, TQVTool& tool, IMainDialogs& dialogs);
    TConnectionManager(TProgressView& progress, TQVTool& tool, IMainDialogs& dialogs, TLogFile& softwareLog,
                       TLogFile& packetsLog, TLogFile& communicationLog);
    ~TConnectionManager() override;
    TConnectionManager(const TConnectionManager&) = delete;
    TConnectionManager& operator=(const TConnectionManager&) = delete;

    // The active connection's current communicator; replaced when the link
    // changes, so take it afresh for each use.
    ICommunicator& GetCommunicator();
    TActiveConnection& GetActiveConnection() { return *Active; }

    // Tool thread: the options dialog on the user-interface thread, then the
    // command of the button that closed it with `retries` tries where the
    // command takes them. False for Cancel and for a code without a command.
    // Throws nothing.
    bool RunConnectionCommand(int retries);
    // User-interface thread; the command code of the closing button.
    std::uint16_t ShowOptionsDialog();
    bool Disconnect();
    bool Reconnect();
    // Tool thread: the auto-connect window on the user-interface thread,
    // then "Auto Connect Finished". Always true.
    bool RunAutoConnect();
    // User-interface thread: creates, shows modally and frees the window,
    // through what the layer that knows the window installed.
    void ShowAutoConnectForm();
    using TAutoConnectShower = std::function<void(TConnectionManager& manager)>;
    void SetAutoConnectShower(TAutoConnectShower shower);
    // Where the per-tool cache and the modem history live (the tool's data
    // folder unless set).
    void SetDataFolder(const std::string& folder);
    std::string DataFolder();
    // Serial devices the auto-connect window follows while shown (may be absent).
    void SetDeviceWatcher(qvp::IDeviceWatcher* watcher);
    qvp::IDeviceWatcher* DeviceWatcher() { return Watcher; }
    TQVTool& QVTool() { return Tool; }
    TLogFile& SoftwareLogFile() { return SoftwareLog; }
    TLogFile& PacketsLogFile() { return PacketsLog; }
    // Brings the framing modes and the survey state of program and tool in line.
    bool Resynchronize(ICommunicator& communicator);
    // The same for the tool actions, with their log and its source path.
    static bool Resynchronize(ICommunicator& communicator, TQVTool& tool, TProgressView& progress, TLogFile& log,
                              const char* logSource);
    // User-interface thread: hands the link over to the modem utility.
    void RunModemUtility();
    // Offers the modem utility after `text`; starts it on Yes.
    void AskStartModemUtility(const std::string& text);
    bool IsSurveyActive();
    // Any thread: pending reads of the running action give up.
    void CancelCurrentOperation();

    bool IsSerialConnection() override;
    std::string ConnectionPortName() override;
    void UseD2XXConnection() override;
    void UseSerialConnection(const std::string& portName) override;
    bool GetWantedPower() override;
    bool GetWantedLowPower() override;
    void SetWantedPower(bool power, bool lowPower) override;

private:
    void GetToolDigest(ICommunicator& communicator, int retries);
    void GetSystemInfo(ICommunicator& communicator);
    struct TModemTexts {
        const char* StartLog;
        const char* StartLine;
        const char* DoneLine;  // after the modems' summary in the log
        const char* FailedLog;
        const char* FailedLine;
    };
    void RunModemCommand(ICommunicator& communicator, bool (*command)(ICommunicator&, TProgressView&),
                         const TModemTexts& texts);
    void GetModemState(ICommunicator& communicator);
    void ResetModems(ICommunicator& communicator);

    IMainDialogs& Dialogs;
    std::unique_ptr<TActiveConnection> Active;
    TLogFile& SoftwareLog;
    TLogFile& PacketsLog;
    TProgressView& Progress;
    TQVTool& Tool;
    TMutex PowerMutex;
    bool WantedPower = true;
    bool WantedLowPower = false;  // 12 V when set, else 26.5 V
    std::string Data;
    qvp::IDeviceWatcher* Watcher = nullptr;
    TAutoConnectShower AutoConnectShower;
};
