/*
 * Carries out the connection options on the link to the tool and writes each outcome to the
 * software log and the progress view. RunConnectionCommand fetches a button code through the
 * user-interface thread, then dispatches it with a communicator taken afterwards. Digest and
 * system info end up in the shared tool object, while modem commands share one reporting routine.
 * Resynchronize compares a status packet with the program's survey state and settles the
 * difference before switching the framing on. The wanted power settings and the data folder are
 * held under one mutex.
 */
#include "core/QVCommunicators/ConnectionManager.h"

#include "core/Commands/ToolDialogue.h"
#include "core/Connections/Communicator.h"
#include "core/Logging/LogManager.h"
#include "core/MainServices/IMainDialogs.h"
#include "core/Packets/DigestHeaderPacket.h"
#include "core/Packets/StatusPacket.h"
#include "core/QVCommunicators/ModemCommander.h"
#include "core/QVCommunicators/QVSystemUpdate.h"
#include "core/Tool/QVTool.h"
#include "core/ViewFramework/ProgressView.h"
#include "core/ViewFramework/UserResponse.h"
#include "platform/MessageBoxCodes.h"
#include "platform/Process.h"
#include "platform/UiServices.h"

// Delegates with the log manager's three logs. The communication log goes last here, although the
// active connection takes it first.
TConnectionManager::TConnectionManager(TProgressView& progress, TQVTool& tool, IMainDialogs& dialogs)
    : TConnectionManager(progress, tool, dialogs, TLogManager::Instance().SoftwareLog(),
                         TLogManager::Instance().PacketsLog(), TLogManager::Instance().CommunicationLog())
{
}

// Members are built in the order the class declares them, so Active is created before the
// SoftwareLog reference is bound. It therefore has to be built from the parameters, not from the
// members. The references are only borrowed, and what they refer to must outlive this object.
TConnectionManager::TConnectionManager(TProgressView& progress, TQVTool& tool, IMainDialogs& dialogs,
                                       TLogFile& softwareLog, TLogFile& packetsLog, TLogFile& communicationLog)
    : Dialogs(dialogs), Active(std::make_unique<TActiveConnection>(communicationLog, softwareLog)),
      SoftwareLog(softwareLog), PacketsLog(packetsLog), Progress(progress), Tool(tool)
{
}

TConnectionManager::~TConnectionManager() = default;

ICommunicator& TConnectionManager::GetCommunicator() { return Active->GetCommunicator(); }

std::uint16_t TConnectionManager::ShowOptionsDialog() { return Dialogs.ShowConnectionOptions(*this); }

// The result tells whether a command was chosen and dispatched, not whether it worked: a failed
// disconnect or resynchronization still gives true, and the failure shows only in the log and the
// progress view.
bool TConnectionManager::RunConnectionCommand(int retries)
{
    std::uint16_t code = IMainDialogs::CodeCancel;
    // A dialog that cannot be shown (the program is closing) counts as Cancel.
    if (!qvp::RunOnUiThread([&] { code = ShowOptionsDialog(); })) code = IMainDialogs::CodeCancel;
    // After the dialog: it may have switched the link.
    ICommunicator& communicator = GetCommunicator();
    switch (code) {
    case IMainDialogs::CodeCancel:
        Progress.Finish("Connection options cancelled.");
        SoftwareLog.Info("Connection Options Cancel", LogSource, __LINE__);
        return false;
    case IMainDialogs::CodeConnect: return RunAutoConnect();
    case IMainDialogs::CodeDisconnect:
        Disconnect();
        return true;
    case IMainDialogs::CodeResynchronize:
        SoftwareLog.Info("Resynching With Tool", LogSource, __LINE__);
        if (Resynchronize(communicator)) {
            SoftwareLog.Info("Resynch With Tool Successful", LogSource, __LINE__);
            Progress.Finish("Resynchronized with tool.");
        } else {
            SoftwareLog.Error("Resynch With Tool Failed", LogSource, __LINE__);
            Progress.Finish("Could not resynchronize with tool.");
        }
        return true;
    case IMainDialogs::CodeToolDigest: GetToolDigest(communicator, retries); return true;
    case IMainDialogs::CodeSystemInfo: GetSystemInfo(communicator); return true;
    case IMainDialogs::CodeModemStatus: GetModemState(communicator); return true;
    case IMainDialogs::CodeModemReset: ResetModems(communicator); return true;
    case IMainDialogs::CodeDiagnostics:
        // This branch covers only a call that could not be run on the user-interface thread. When
        // the call runs but the utility does not start, RunModemUtility reports that itself.
        if (!qvp::RunOnUiThread([this] { RunModemUtility(); })) {
            SoftwareLog.Info("Could Not Run Telvinar", LogSource, __LINE__);
            Progress.Finish("Could not run telvinar.");
        }
        return true;
    case IMainDialogs::CodeUpdatePower:
        SoftwareLog.Warn("Updating Modem Power Settings", LogSource, __LINE__);
        Progress.Finish("Updating modem power settings.");
        UpdateModemPower(communicator, GetWantedPower(), GetWantedLowPower(), Progress);
        return true;
    default:
        SoftwareLog.Warn("Default - Cannot Change Connection", LogSource, __LINE__);
        Progress.Finish("Cannot change connection.");
        return false;
    }
}

void TConnectionManager::GetToolDigest(ICommunicator& communicator, int retries)
{
    SoftwareLog.Info("Getting Tool Digest", LogSource, __LINE__);
    TDigestHeaderPacket digest(SoftwareLog, PacketsLog);
    const bool received = digest.Request(communicator, retries);
    // Stored in both outcomes: without a packet the values are empty and 0,
    // so the tool's information counts as incomplete.
    Tool.SetDigest(digest.GetSerialNumber(), digest.GetVersionNumber(), digest.GetRevisionNumber(),
                   digest.GetMemoryUsagePercent(), digest.GetCalibrationChecksum(), digest.GetSystemFlags(),
                   digest.GetToolTimeOffset());
    // The result selects only the messages, as the tool has already taken the values.
    if (received) {
        SoftwareLog.Info("Tool Digest Received", LogSource, __LINE__);
        Progress.Finish("Tool digest received.");
    } else {
        SoftwareLog.Info("Could Not Get Tool Digest", LogSource, __LINE__);
        Progress.Finish("Could not get tool digest.");
    }
}

void TConnectionManager::GetSystemInfo(ICommunicator& communicator)
{
    SoftwareLog.Info("Getting Tool System Info", LogSource, __LINE__);
    TQVSystemUpdate update(SoftwareLog, PacketsLog);
    if (update.UpdateToolInfo(communicator, Tool, SystemInfoTries)) {
        SoftwareLog.Info("System Info Updated", LogSource, __LINE__);
        Progress.Finish("System info updated.");
    } else {
        SoftwareLog.Error("System Info Update Failed", LogSource, __LINE__);
        Progress.Finish("Could not update system info.");
    }
}

void TConnectionManager::GetModemState(ICommunicator& communicator)
{
    RunModemCommand(communicator, GetModemStatus,
                    {"Updating Modem Details", "Updating modem details.", "Updated modem details.",
                     "Could Not Get Modem State", "Could not get modem state."});
}

void TConnectionManager::ResetModems(ICommunicator& communicator)
{
    RunModemCommand(communicator, ResetModem,
                    {"Reset Modem", "Resetting modem.", "Modem reset.", "Could Not Reset Modem",
                     "Could not reset modem."});
}

// Logs and shows the start texts, runs the command, then reports one of two endings. The modem
// summary is read only after the command succeeded, so the log shows the state held at that point.
// The texts are raw pointers, which the callers fill with string literals.
void TConnectionManager::RunModemCommand(ICommunicator& communicator,
                                         bool (*command)(ICommunicator&, TProgressView&), const TModemTexts& texts)
{
    SoftwareLog.Info(texts.StartLog, LogSource, __LINE__);
    Progress.Finish(texts.StartLine);
    if (command(communicator, Progress)) {
        SoftwareLog.Info(communicator.ConnectionState().ModemCommunicator().SummaryText(), LogSource, __LINE__);
        Progress.Finish(texts.DoneLine);
    } else {
        SoftwareLog.Error(texts.FailedLog, LogSource, __LINE__);
        Progress.Finish(texts.FailedLine);
    }
}

bool TConnectionManager::Disconnect()
{
    if (Active->bDisconnect()) {
        SoftwareLog.Info("Disconnected From Tool", LogSource, __LINE__);
        Progress.Finish("Disconnected from tool.");
        return true;
    }
    SoftwareLog.Error("Could Not Disconnect From Tool", LogSource, __LINE__);
    Progress.Finish("Could not disconnected from tool.");
    return false;
}

// An existing connection is left untouched and counts as success; otherwise the result is that of
// the connect attempt.
bool TConnectionManager::Reconnect()
{
    SoftwareLog.Info("Reconnect Tool", LogSource, __LINE__);
    if (!GetCommunicator().bIsConnected()) return Active->bConnect();
    SoftwareLog.Verbose("Tool Already Connected", LogSource, __LINE__);
    return true;
}

// The outcome of showing the window is dropped, so the result says nothing about the link. Ask the
// communicator when that matters.
bool TConnectionManager::RunAutoConnect()
{
    (void)qvp::RunOnUiThread([this] { ShowAutoConnectForm(); });
    Progress.Finish("Auto Connect Finished");
    return true;
}

void TConnectionManager::ShowAutoConnectForm()
{
    // Calling an empty std::function would throw, so the missing window is logged instead.
    if (AutoConnectShower) AutoConnectShower(*this);
    else SoftwareLog.Error("No Auto-Connect Window", LogSource, __LINE__);
}

void TConnectionManager::SetAutoConnectShower(TAutoConnectShower shower) { AutoConnectShower = std::move(shower); }

// The lock is the one that guards the power settings. Setting an empty folder brings back the
// tool's own.
void TConnectionManager::SetDataFolder(const std::string& folder)
{
    TMXLock lock(PowerMutex);
    Data = folder;
}

std::string TConnectionManager::DataFolder()
{
    TMXLock lock(PowerMutex);
    return Data.empty() ? Tool.DataFolder() : Data;
}

// The watcher is not owned: it must stay alive while set, and null removes it.
void TConnectionManager::SetDeviceWatcher(qvp::IDeviceWatcher* watcher) { Watcher = watcher; }

bool TConnectionManager::Resynchronize(ICommunicator& communicator)
{
    return Resynchronize(communicator, Tool, Progress, SoftwareLog, LogSource);
}

// A silent tool costs two rounds of StatusTries, so 5 tries, the '!' and 5 more, and leaves two
// error lines before false is returned. In that case neither the framing modes nor the survey
// state has been changed here.
bool TConnectionManager::Resynchronize(ICommunicator& communicator, TQVTool& tool, TProgressView& progress,
                                       TLogFile& log, const char* logSource)
{
    progress.Start("Synchronizing communication. Waiting for response.");
    log.Verbose("Getting Tool Communication State And Synchronizing", logSource, __LINE__);
    TStatusPacket status(log);
    auto requestStatus = [&] {
        if (status.Request(communicator, StatusTries)) return true;
        log.Error("No Status Packet From Tool", logSource, __LINE__);
        return false;
    };
    if (!requestStatus()) {
        // A survey in progress on the tool answers its status only after '!'.
        communicator.bTxCommand('!', ControlByte);
        if (!requestStatus()) return false;
    }
    AdoptToolModes(communicator, status);
    // The status is not requested again after this '!', so this block and the next exclude each
    // other: one needs the tool outside terminal mode, the other in it. When the tool is in
    // terminal mode without a program survey, or outside it during one, both are skipped.
    if (!status.IsTerminalMode() && !tool.IsInSurvey()) {
        communicator.bTxCommand('!', ControlByte);
        CheckOkPrompt(communicator);
    }
    // Example: a surveying tool answers only after the first '!', then reports terminal mode while
    // the program still holds its survey. The program's survey is ended here to match.
    if (status.IsTerminalMode() && tool.IsInSurvey()) {
        tool.EndSurvey();
        // The qualified name picks the base class's Reset, even if the tool class has one of its
        // own.
        tool.TQVState::Reset();
    }
    communicator.bSwitchPrefixedOn();
    communicator.bSwitchOnesComplementOn();
    log.Verbose("Communication Synchronized", logSource, __LINE__);
    return true;
}

void TConnectionManager::RunModemUtility()
{
    if (TModemCommunicator::bStartModemUtility(qvp::ExecutableFolder(), *Active)) {
        SoftwareLog.Info("Running Telvinar", LogSource, __LINE__);
        Progress.Finish("Running telvinar.");
    } else {
        SoftwareLog.Info("Could Not Run Telvinar", LogSource, __LINE__);
        Progress.Finish("Could not run telvinar.");
    }
}

// Any answer other than Yes leaves the link as it is.
void TConnectionManager::AskStartModemUtility(const std::string& text)
{
    TUserResponse question;
    if (question.Ask("Start Telvinar?", text + "\r\n\r\nDo you want to start the Telvinar?",
                     qvp::mb::YesNo | qvp::mb::IconQuestion) == qvp::answer::Yes)
        (void)qvp::RunOnUiThread([this] { RunModemUtility(); });
}

// Answers from the program's own record; nothing is sent to the tool.
bool TConnectionManager::IsSurveyActive() { return Tool.IsInSurvey(); }

void TConnectionManager::CancelCurrentOperation() { Active->Stop(); }

bool TConnectionManager::IsSerialConnection() { return GetCommunicator().bIsSerial(); }

std::string TConnectionManager::ConnectionPortName() { return GetCommunicator().PortName(); }

void TConnectionManager::UseD2XXConnection() { Active->UseD2XX(); }

void TConnectionManager::UseSerialConnection(const std::string& portName) { Active->UseSerialPort(portName); }

bool TConnectionManager::GetWantedPower()
{
    TMXLock lock(PowerMutex);
    return WantedPower;
}

bool TConnectionManager::GetWantedLowPower()
{
    TMXLock lock(PowerMutex);
    return WantedLowPower;
}

// Both values change under one lock. Nothing reaches the modems here: the settings are used when
// the update power command reads them.
void TConnectionManager::SetWantedPower(bool power, bool lowPower)
{
    TMXLock lock(PowerMutex);
    WantedPower = power;
    WantedLowPower = lowPower;
}
