/*
 * Runs the modem thread's loop and answers the window's questions about the link, the modems and
 * the tool. Commands come in through the queue, and the loop runs one, then renews the link
 * snapshot and drops leftover bytes. Device notifications do not close the link themselves: they
 * queue a command or set a flag and wake the loop. Other threads read the link's state from the
 * snapshot and the known ports from a list, each under its own mutex.
 */
#include "Telvinar/ModemThread/Lintrel.h"

#include <algorithm>

#include "Telvinar/Actions/TelvinarDeviceAddedAction.h"
#include "Telvinar/DataFolder.h"
#include "Telvinar/ModemThread/PresenterRequests.h"
#include "core/Connections/ConnectionState.h"
#include "core/Lintrel/LineStatusText.h"
#include "core/ViewFramework/ProgressView.h"
#include "platform/Clock.h"

namespace Telvinar {

namespace {
constexpr const char* LintrelSource = "Lintrel";
}  // namespace

TLintrel::TLintrel(const std::string& dataFolder, IPresenterRequests& presenter, TProgressView& progressView,
                   std::unique_ptr<qvp::IDeviceWatcher> watcher, std::string portArgument, TLogFile& softwareLog,
                   TLogFile& communicationLog)
    : ICommActionsQueue(nullptr, &progressView), Requests(presenter), ProgressView(progressView),
      SoftwareLog(softwareLog), PortArgument(std::move(portArgument)), Watcher(std::move(watcher))
{
    // The settings path is joined without a separator, so the data folder must end in a slash.
    Links = std::make_unique<TConnections>(communicationLog, softwareLog, *Watcher, dataFolder + SettingsFileName);
    Tool = std::make_unique<TToolDetails>();
    // Filled before subscribing, because a removal is judged by the list held at that moment.
    RefreshKnownPorts();
    Subscription = Watcher->Subscribe([this](qvp::EDeviceChange change, const std::string& path) {
        if (change == qvp::EDeviceChange::Arrival)
            ComPortDeviceArrival(path);
        else
            ComPortDeviceRemoved(path);
    });
    SoftwareLog.Info("Wireline Modem Created", LintrelSource, __LINE__);
}

TLintrel::~TLintrel()
{
    // Notifications are stopped first, so fewer can queue work or wake a thread that is about to
    // end.
    Watcher->Unsubscribe(Subscription);
    Terminate();
    WaitFor();
    // Ending the watcher lets a notification already on its way finish
    // while everything it may touch is still there.
    Watcher.reset();
    while (HasItems()) PopFront();
    // The tool details and the links go after the queue is emptied, since queued commands are made
    // with references to them.
    Tool.reset();
    Links.reset();
}

void TLintrel::Push(std::unique_ptr<ICommAction> action) { ICommActionsQueue::Push(std::move(action)); }

void TLintrel::Execute()
{
    std::string refusal;
    const bool connected = Links->Connect(PortArgument, refusal);
    // Taken before the refresh is posted, so whoever answers it reads the state of this link and
    // not the unconnected default.
    TakeLinkSnapshot();
    if (!refusal.empty()) ProgressView.Finish(refusal);
    const char* outcome = connected ? "Connected to modem." : "Could not connect to modem.";
    // Also in the log: the program may run with nobody watching the window.
    SoftwareLog.Info(outcome, LintrelSource, __LINE__);
    ProgressView.Finish(outcome);
    Requests.PostRequest(ERequest::Refresh);
    while (!Terminated()) {
        // A requested disconnect comes before the next command. The snapshot follows the command
        // because that may have replaced the link, and draining comes last so that leftovers of
        // one command are not waiting when the next begins.
        DisconnectIfAsked();
        ProcessNext();
        TakeLinkSnapshot();
        DrainStrayBytes();
    }
}

void TLintrel::ProcessNext()
{
    // With an empty queue the turn ends after the wait without running anything, which takes the
    // loop back to its disconnect check and its draining.
    if (!HasItems()) {
        // Until a command, a device pulled out, or stray bytes, which the loop drops.
        WaitForWork(Links->GetCommunicator().get(), qvp::IClock::Forever, [this] { return DisconnectAsked.load(); });
        return;
    }
    // A stop raised for an earlier command would otherwise still be set when this one starts.
    Links->ActiveConnection().ConnectionState().SetOverrideCancel(false);
    {
        // A clone runs; the front element stays queued until it has run.
        TLintrelAction running = Front();
        running.Run();
    }
    Requests.PostRequest(ERequest::Refresh);
    // Removed only now, so the queue does not look empty while the command runs, and commands
    // pushed meanwhile line up behind it.
    PopFront();
}

void TLintrel::DisconnectIfAsked()
{
    // Reading and clearing are one step, so a removal that comes just afterwards sets the flag
    // again and is handled on the next turn.
    if (!DisconnectAsked.exchange(false)) return;
    ProgressView.Finish("Disconnected");
    Links->Disconnect();
    // Needed here as well, because the turn that follows may sleep for a long time and other
    // threads would go on reading the link as connected.
    TakeLinkSnapshot();
}

void TLintrel::DrainStrayBytes()
{
    const std::shared_ptr<ICommunicator> comm = Links->GetCommunicator();
    if (comm->iRxQueueCount() > 0) comm->bDrainRx();
}

void TLintrel::TakeLinkSnapshot()
{
    const std::shared_ptr<ICommunicator> comm = Links->GetCommunicator();
    // Gathered in a local first, so the mutex is held only for the move and readers do not wait on
    // the communicator.
    TLinkSnapshot now;
    now.Connected = comm->bIsConnected();
    now.Kind = comm->KindText();
    now.Port = comm->PortName();
    TMXLock lock(SnapshotMutex);
    Snapshot = std::move(now);
}

TLintrel::TLinkSnapshot TLintrel::LinkSnapshot()
{
    TMXLock lock(SnapshotMutex);
    return Snapshot;
}

void TLintrel::RefreshKnownPorts()
{
    // Listed before locking, since this queries the watcher and reads the settings file.
    std::vector<std::string> ports = Links->SerialPorts();
    TMXLock lock(PortsMutex);
    KnownPorts = std::move(ports);
}

bool TLintrel::IsKnownPort(const std::string& devicePath)
{
    TMXLock lock(PortsMutex);
    return std::find(KnownPorts.begin(), KnownPorts.end(), devicePath) != KnownPorts.end();
}

void TLintrel::ComPortDeviceArrival(const std::string& devicePath)
{
    // Refreshed before the check, the reverse of a removal, because the old list cannot be relied
    // on to hold a device that has just come.
    RefreshKnownPorts();
    if (!IsKnownPort(devicePath)) {
        ProgressView.Finish("Device Added");
        return;
    }
    // The link is not opened here on the notifying thread; a command is queued for the modem
    // thread, and only while no link is open.
    if (!LinkSnapshot().Connected) Push(std::make_unique<TDeviceAddedAction>(*Links, ProgressView));
}

void TLintrel::ComPortDeviceRemoved(const std::string& devicePath)
{
    // Judged by the list as it was before the device went.
    const bool known = IsKnownPort(devicePath);
    RefreshKnownPorts();
    if (!known) return;
    ProgressView.Finish("Device Removed");
    const TLinkSnapshot link = LinkSnapshot();
    // With the link on /dev/ttyUSB0, pulling out a listed /dev/ttyUSB1 reports the removal and
    // leaves the link alone.
    if (!link.Connected || link.Port != devicePath) return;
    // The running command gives up at its next read; the modem thread
    // closes the link before it runs another.
    Links->ActiveConnection().ConnectionState().SetOverrideCancel(true);
    // Set before the wake, so the wait's condition already holds when the thread looks at it.
    DisconnectAsked = true;
    Wake();
}

std::vector<std::string> TLintrel::GetComputerDetails()
{
    const TLinkSnapshot link = LinkSnapshot();
    // Kind and port come from one snapshot and so belong together, while the connection type below
    // is read from the current state.
    if (!link.Connected) return {"Not Connected"};
    TConnectionState& state = Links->ActiveConnection().ConnectionState();
    const char* type = state.IsDirect() ? "Direct" : state.IsModem() ? "Modem" : "Unknown";
    return {"Connection Type: " + link.Kind, std::string("Connected By: ") + type, "Port: " + link.Port};
}

std::vector<std::string> TLintrel::GetToolDetails()
{
    if (!Tool->IsActive()) return {"Not Active"};
    return {"Active", "Serial: " + Tool->GetSerialNumber(), "Firmware: " + Tool->GetFirmware(),
            "Hardware: " + Tool->GetHardware()};
}

std::vector<std::string> TLintrel::GetUHModemDetails()
{
    // Read whether or not a link is open; after a disconnect these rows show the records as the
    // reset left them.
    TModemState& modems = Links->ActiveConnection().ConnectionState().ModemCommunicator();
    return {"Serial: " + modems.UpholeSerialText(),
            "Mod Type: " + modems.GetUHModTypeText(),
            "Firmware: " + modems.UpholeFirmwareText(),
            "Hardware: " + modems.UpholeHardwareText(),
            "Temperature: " + modems.GetUHTemperatureText(true),
            "Voltage: " + modems.GetUHVoltageText(),
            "Uptime: " + modems.GetUHUptimeText(),
            "Noise: " + modems.GetUHNoiseText(),
            "Attenuation: " + modems.GetUHAttenuationText()};
}

std::vector<std::string> TLintrel::GetWirelineDetails()
{
    TModemState& modems = Links->ActiveConnection().ConnectionState().ModemCommunicator();
    return {"State: " + LineStatusText(modems), "Line Power: " + modems.LinePowerText()};
}

std::vector<std::string> TLintrel::GetDHModemDetails()
{
    TModemState& modems = Links->ActiveConnection().ConnectionState().ModemCommunicator();
    return {"Serial: " + modems.DownholeSerialText(),
            "Firmware: " + modems.DownholeFirmwareText(),
            "Hardware: " + modems.DownholeHardwareText(),
            "Temperature: " + modems.GetDHTemperatureText(true),
            "Voltage: " + modems.GetDHVoltageText(),
            "Min Voltage: " + modems.GetDHMinVoltageText(),
            "Tool Powered: " + modems.ToolPowerText(),
            "Uptime: " + modems.GetDHUptimeText(),
            "Noise: " + modems.GetDHNoiseText(),
            "Attenuation: " + modems.GetDHAttenuationText(),
            "Tool Power Voltage: " + modems.GetDHToolPowerVoltageText()};
}

// On a modem link with a valid uphole status, no valid downhole status and an active tool, Uphole,
// ToolBackground and ToolArrow are true and Downhole is false. A direct link can set only
// ToolBackground, and an unknown type leaves all four false.
TLintrel::TLiveFlags TLintrel::GetLiveFlags()
{
    TConnectionState& state = Links->ActiveConnection().ConnectionState();
    TLiveFlags flags;
    if (state.IsDirect()) {
        flags.ToolBackground = Tool->IsActive();
    } else if (state.IsModem()) {
        TModemState& modems = state.ModemCommunicator();
        flags.Uphole = modems.Uphole.IsStatusValid();
        flags.Downhole = modems.Downhole.IsStatusValid();
        flags.ToolBackground = Tool->IsActive();
        flags.ToolArrow = flags.ToolBackground;
    }
    return flags;
}

}  // namespace Telvinar
