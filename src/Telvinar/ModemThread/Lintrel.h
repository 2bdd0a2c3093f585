#pragma once
// The utility's modem thread: all link traffic of the main window. It opens
// the link at start (the serial port named on the command line, or the USB
// device search), then runs the queued commands one at a time, drops bytes
// that arrive between commands, and follows serial devices being plugged in
// and pulled out. With nothing to do it sleeps until a command is queued,
// bytes arrive or the port in use is pulled out.
//
// The link is used only on this thread (and by the dialogs its commands
// open while it waits). A pulled-out device therefore only raises the stop
// flag and asks this thread to close the link before its next command.
//
// The most-derived class starts the thread when its construction is done
// and ends it in its destructor. Commands still queued then are freed unrun.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "Telvinar/Connection/Connections.h"
#include "Telvinar/ModemThread/CommAction.h"
#include "Telvinar/ModemThread/LintrelAction.h"
#include "Telvinar/presenters/ToolDetails.h"
#include "core/CommActions/CommActionsQueue.h"
#include "core/Logging/LogFile.h"
#include "core/common/MXLock.h"
#include "platform/DeviceWatcher.h"

class TProgressView;

namespace Telvinar {

class IPresenterRequests;

class TLintrel : public ICommActionsQueue {
public:
    // `portArgument`: the program's first argument (empty when none).
    // Extra serial devices come from the settings file in `dataFolder`.
    TLintrel(const std::string& dataFolder, IPresenterRequests& presenter, TProgressView& progressView,
             std::unique_ptr<qvp::IDeviceWatcher> watcher, std::string portArgument, TLogFile& softwareLog,
             TLogFile& communicationLog);
    ~TLintrel() override;

    // Takes the command; the queue keeps a clone. Any thread; equal
    // commands are never merged.
    void Push(std::unique_ptr<ICommAction> action);
    // One turn of the command loop: runs the front command, or waits for
    // something to do.
    void ProcessNext();

    // The device notifications, on the user-interface thread.
    void ComPortDeviceArrival(const std::string& devicePath);
    void ComPortDeviceRemoved(const std::string& devicePath);

    // The Computer box: kind, connection type and port of an open link, else
    // "Not Connected". Safe on any thread.
    std::vector<std::string> GetComputerDetails();
    std::vector<std::string> GetToolDetails();
    // The modem boxes and the wireline between them, read from the modem
    // records under their own locks. Any thread.
    std::vector<std::string> GetUHModemDetails();
    std::vector<std::string> GetWirelineDetails();
    std::vector<std::string> GetDHModemDetails();

    // Which parts of the chain answered, by the link's connection type.
    struct TLiveFlags {
        bool Uphole = false;
        bool Downhole = false;
        bool ToolBackground = false;
        bool ToolArrow = false;
        bool operator==(const TLiveFlags&) const = default;
    };
    TLiveFlags GetLiveFlags();

    TConnections& Connections() { return *Links; }
    TToolDetails& ToolDetails() { return *Tool; }

protected:
    void Execute() override;
    TProgressView& Progress() { return ProgressView; }
    IPresenterRequests& Presenter() { return Requests; }

private:
    // What other threads may read of the link, as the modem thread last saw it.
    struct TLinkSnapshot {
        bool Connected = false;
        std::string Kind;
        std::string Port;
    };
    void TakeLinkSnapshot();
    TLinkSnapshot LinkSnapshot();
    void DisconnectIfAsked();
    void DrainStrayBytes();
    bool IsKnownPort(const std::string& devicePath);
    void RefreshKnownPorts();

    IPresenterRequests& Requests;
    TProgressView& ProgressView;
    TLogFile& SoftwareLog;
    std::string PortArgument;
    std::unique_ptr<qvp::IDeviceWatcher> Watcher;
    std::unique_ptr<TConnections> Links;
    std::unique_ptr<TToolDetails> Tool;
    int Subscription = 0;
    std::atomic<bool> DisconnectAsked{false};
    TMutex SnapshotMutex;
    TLinkSnapshot Snapshot;
    TMutex PortsMutex;
    std::vector<std::string> KnownPorts;
};

}  // namespace Telvinar
