/*
 * Takes a closed link to a tool that is identified, synchronized and set up, on a worker thread
 * that reports its steps to the window. Execute repeats RunSequence, and the steps steer it with
 * exceptions: a restart starts another pass, an abort or unexpected error writes a failure line
 * and ends the run, and a silent or odd modem reply is caught in RunSequence and turned into
 * another route. The routes that reach a tool meet in SetUpTool. AttemptCount and
 * DownholeResetSeen carry what earlier passes and the modem history showed into the decision about
 * tool power.
 */
#include "core/LongProgress/AutoConnect/AutoConnectThread.h"

#include <ctime>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>

#include "core/Calibration/CalibrationFiles.h"
#include "core/Commands/TerminalCommands.h"
#include "core/Commands/ToolDialogue.h"
#include "core/Connections/Communicator.h"
#include "core/Connections/ConnectionState.h"
#include "core/Connections/ModemCommunicator.h"
#include "core/Lintrel/LineStatusText.h"
#include "core/Logging/LogFile.h"
#include "core/Logging/LogManager.h"
#include "core/LongProgress/AutoConnect/AutoConnectExceptions.h"
#include "core/LongProgress/AutoConnect/AutoConnectForm.h"
#include "core/LongProgress/AutoConnect/AutoConnectTexts.h"
#include "core/Packets/DigestHeaderPacket.h"
#include "core/Packets/StatusPacket.h"
#include "core/QVCommunicators/ConnectionManager.h"
#include "core/QVCommunicators/QVSystemUpdate.h"
#include "core/Settings/OptionSettings.h"
#include "core/Tool/QVTool.h"
#include "core/Tool/ToolCache.h"
#include "core/ViewFramework/UserResponse.h"
#include "platform/Clock.h"
#include "platform/MessageBoxCodes.h"

using namespace AutoConnectTexts;

namespace {

// Yes alone gives true; any other outcome of the question counts as a refusal.
bool AskYesNo(const std::string& caption, const std::string& text)
{
    TUserResponse question;
    return question.Ask(caption, text, qvp::mb::YesNo | qvp::mb::IconQuestion) == qvp::answer::Yes;
}

// "yy-mm-dd hhnnss" in local time.
std::string ArchiveTimeText(std::int64_t unixSeconds)
{
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    // The reentrant form fills the local struct, so a time conversion on another thread cannot
    // overwrite it.
    localtime_r(&t, &local);
    char text[32];
    // 5 March 2024, 14:07:09 becomes "24-03-05 140709": 15 characters, well inside the buffer, and
    // without colons, so it can stand in a file name.
    std::strftime(text, sizeof text, "%y-%m-%d %H%M%S", &local);
    return text;
}

}  // namespace

// Start comes last because Execute may run on the new thread at once: by then the members must be
// set and the old link closed.
TAutoConnectThread::TAutoConnectThread(TAutoConnectForm& window)
    : Window(window), SoftwareLog(window.SoftwareLogFile())
{
    Window.Manager().Disconnect();
    Start();
}

// Execute uses this object's members, so the thread has to be finished before they go. Terminate
// is noticed between passes; WaitFor therefore also waits for the pass under way.
TAutoConnectThread::~TAutoConnectThread()
{
    Terminate();
    WaitFor();
}

void TAutoConnectThread::ClearStopFlag(ICommunicator& communicator)
{
    communicator.ConnectionState().SetOverrideCancel(false);
}

// Writes the step's own failure here, while the advice travels in the exception and is added by
// Execute after "Connection Failed: ". A caller that passes the same text twice gets it once plain
// and once with that prefix.
void TAutoConnectThread::Abort(const char* failureLine, const char* advice)
{
    Window.AddFailure(failureLine);
    throw EAbortAutoConnect(advice);
}

void TAutoConnectThread::Execute()
{
    qvp::SetCurrentThreadName("AutoConnect");
    TConnectionManager& manager = Window.Manager();
    // A stop flag left by an earlier run would end this one at the check below, before its first
    // pass.
    ClearStopFlag(manager.GetCommunicator());
    for (;;) {
        ICommunicator& communicator = manager.GetCommunicator();
        communicator.bFlushRx();
        // This test lets Stop end a chain of restarts, which has no limit of its own.
        if (Terminated() || communicator.ConnectionState().IsOverrideCancel()) return;
        try {
            RunSequence(communicator);
            // A normal return ends the run whether or not the tool was set up: a missing
            // connection and a dead wireline also come back this way, and the window judges by the
            // tool record.
            return;
        } catch (const ERestartAutoConnect& restart) {
            SoftwareLog.Info("Restarting Auto-Connect: " + restart.Message(), LogSource, __LINE__);
            if (restart.Ask) {
                if (!AskYesNo("Error Message 11", std::string(ErrorMessage11) +
                                                      "\n\r\nClick 'Yes' to continue.\r\nClick 'No' to abort.")) {
                    Window.AddFailure("Connecting unsuccessfully. Further attempts stopped by user.");
                    return;
                }
                Window.AddWarning("Retrying connection attempt.");
                // Yes overrides a stop raised before the answer; with the flag still up, the check
                // at the top of the loop would end the run.
                ClearStopFlag(communicator);
            }
            // Counts restarts for whatever reason, so it is 0 throughout the first pass.
            // EnableModemPower relies on that to recognise a first try; a pass repeated because
            // the downhole modem was silent counts too.
            ++AttemptCount;
        } catch (const EAbortAutoConnect& abort) {
            Window.AddFailure("Connection Failed: " + abort.Message());
            return;
        } catch (const std::exception& e) {
            // Must stay the last handler, as the other exceptions derive from this type.
            // ENoToolStatusReply has no handler of its own and ends here, so its advice appears
            // after this prefix.
            Window.AddFailure(std::string("Unexpected Error Occured: ") + e.what());
            return;
        }
    }
}

void TAutoConnectThread::RunSequence(ICommunicator& communicator)
{
    ClearStopFlag(communicator);
    // The constructor closed the link, so the first pass normally opens it, while a restarted pass
    // goes on with the link if it is still open.
    if (communicator.bIsConnected()) {
        Window.AddSuccess("Connected.");
    } else {
        Window.AddProgress("Opening connection.", 3);
        if (!Window.Manager().Reconnect()) {
            Window.AddFailure("Connection not found.");
            return;
        }
        Window.AddSuccess("Connection opened.");
    }
    TConnectionState& state = communicator.ConnectionState();
    TQVTool& tool = Window.Tool();
    // A direct link has no modem to question or to power the tool, so it skips those checks and
    // the wake-up step.
    if (state.IsDirect()) {
        Window.AddProgress("Connected directly to tool.");
        SetUpTool(communicator, false, nullptr, tool);
        Window.AddSuccess("Connected and ready.");
        return;
    }
    try {
        CheckModems(communicator, Window.ModemCommunicator());
        SetUpTool(communicator, true, nullptr, tool);
    } catch (const EUHModemNoReply& silent) {
        // What is thrown from here goes straight to Execute, past the handlers below, because they
        // guard only the try block. An abort in the silent-modem route therefore ends the run.
        HandleSilentUpholeModem(communicator, silent.NewModem);
    } catch (const EIncorrectUHModemResponse&) {
        // CheckModems has already marked the link direct, but the user's answer may still make it
        // a modem link.
        AskConnectionKind(communicator);
        SetUpTool(communicator, false, nullptr, tool);
    } catch (const EWirelineNotLive&) {
        // The failure lines are written; the window offers the utility.
    } catch (const EDHModemNoReply& silent) {
        // Asking keeps the loop from retrying on its own while the downhole modem stays silent.
        // The message itself goes to the software log; the user sees the question from Execute.
        throw ERestartAutoConnect(silent.Message(), true);
    }
}

// Works from the computer towards the tool: uphole modem, line, downhole modem, tool power. Each
// check depends on the one before, so the first that fails leaves by an exception, and a normal
// return means that set-up may begin.
void TAutoConnectThread::CheckModems(ICommunicator& communicator, TModemCommunicator& modems)
{
    TConnectionState& state = communicator.ConnectionState();
    Window.AddProgress(state.IsModem() ? "Checking UH modem status." : "Checking connection status.", 3);
    modems.bSendStatusCommand(communicator);
    Window.AddProgress("Waiting for response.", 3);
    if (!modems.bReadUpholeStatus(communicator)) {
        // A failed read has two meanings. An unsupported reply shows that something other than an
        // uphole modem answered, so the link is marked direct; otherwise its kind is unknown and
        // the silent-modem route takes over.
        if (modems.Uphole.IsUnsupported()) {
            state.SetDirect();
            throw EIncorrectUHModemResponse("Tool responded to UH modem status");
        }
        // Kept before the type changes: a silent new-revision interface is unpowered.
        const bool newModem = state.IsNewModem();
        state.SetUnknown();
        throw EUHModemNoReply("No reply for UH modem status.", newModem);
    }
    Window.AddSuccess("UH modem status received.");
    // An uphole modem answered: the link is a modem link (a serial port opens
    // as unknown). A modem link keeps the interface revision its USB match found.
    if (!state.IsModem()) state.SetModem();
    const bool open = modems.Uphole.IsLineOpen();
    // The lines are written here because the handler in RunSequence adds none. The link remains
    // marked as a modem link, which is what makes the window offer the utility.
    if (open || modems.Uphole.IsLineDisconnected()) {
        const char* advice = open ? ErrorMessage2 : ErrorMessage3;
        Window.AddFailure("Wireline is not live.");
        Window.AddFailure("Line is " + LineStatusText(modems));
        Window.AddFailure(advice);
        throw EWirelineNotLive(advice);
    }
    Window.AddProgress("Checking DH modem status.", 15);
    // Leaves before the snapshot is recorded, so a silent downhole modem adds nothing to the
    // history.
    if (!modems.bReadDownholeStatus(communicator)) throw EDHModemNoReply("No reply from DH modem.");
    Window.AddSuccess("DH modem status received.");
    // Judged against the history before this listing joins it: measured
    // after, the listing would only be compared with itself.
    DownholeResetSeen = modems.bDownholeResetDetected();
    // Recorded before the power check, which may leave by a restart or an abort; placed after it,
    // the listing of such a pass would be lost.
    modems.RecordSnapshot((std::filesystem::path(Window.DataFolder()) / TModemState::ModemLogFolderName).string());
    CheckToolPower(communicator, modems);
}

// Compares the wanted power source with the actual one. When they agree, set-up goes on at once.
// Modem power wanted but off leads to EnableModemPower, and modem power on but not wanted leads to
// a question. Once a power command has been sent, a restart follows, so that the next pass judges
// a fresh modem status.
void TAutoConnectThread::CheckToolPower(ICommunicator& communicator, TModemCommunicator& modems)
{
    const bool modemPower = modems.ShouldModemPowerTool();
    const bool powerOn = modems.IsToolPowerOn();
    if (modemPower) {
        Window.AddProgress("Tool should use modem power.");
        if (powerOn) Window.AddSuccess("Tool is using modem power.");
        else EnableModemPower(communicator, modems);
        return;
    }
    Window.AddProgress("Tool should use internal batteries.");
    if (powerOn) ConfirmModemPowerOff(communicator, modems);
    else Window.AddSuccess("Tool is using internal batteries.");
}

void TAutoConnectThread::ConfirmModemPowerOff(ICommunicator& communicator, TModemCommunicator& modems)
{
    Window.AddProgress("Tool using modem power. Confirming power setting.");
    if (AskYesNo("Confirm Tool Power Setting",
                 "The modem is currently powering the tool. Do you want to switch to using the tools internal "
                 "batteries for power?\r\n\r\nClick \"Yes\" to use the tools internal batteries.\r\nClick \"No\" to "
                 "continue using the modem to power the tool.")) {
        Window.AddProgress("Turning off modem power to tool.", 3);
        modems.bToolPowerOff(communicator);
        Window.AddProgress("Modem power to tool disabled. Will now confirm.", 2);
        // The command's own result is not consulted: the next pass reads the downhole status
        // again. If it shows the power off with batteries still wanted, CheckToolPower accepts
        // that and set-up proceeds.
        throw ERestartAutoConnect("Modem power to tool turned off.", false);
    }
    Window.AddProgress("Continuing with tool using modem power.");
    // Makes the wanted source agree with the actual one, as the user chose to keep modem power.
    modems.SetModemPowersTool(true);
}

// Returns normally only when the user switches to batteries; the other ways out are a restart
// after the power command or an abort. For example, pass one has AttemptCount 0 and sends the
// command. If pass two, with count 1, still finds the power off, a detected modem reset brings the
// question, and without one the command is simply sent again.
void TAutoConnectThread::EnableModemPower(ICommunicator& communicator, TModemCommunicator& modems)
{
    Window.AddProgress("Turning on power from modem to tool.", 3);
    if (AttemptCount == 0) {
        Window.AddProgress("First attempt at powering tool.");
    } else if (DownholeResetSeen) {
        Window.AddWarning("DH modem reset detected.");
        TUserResponse question;
        const std::int32_t answer = question.Ask(
            "DH Modem Reset Detected.",
            "The DH modem appears to have reset. Keep trying to power the tool?\r\n\r\nClick Yes to retry powering "
            "the tool with the modem.\r\nClick No to switch to using the tools internal batteries.\r\nCancel to abort "
            "connecting.",
            qvp::mb::YesNoCancel | qvp::mb::IconQuestion);
        // Yes does not return: after the reset, control falls through to the power command below.
        if (answer == qvp::answer::Yes) {
            Window.AddWarning("Resetting modem.");
            TModemCommunicator::bResetModemQuietly(communicator);
            Window.AddWarning("Trying again to enable modem power to tool.");
        } else if (answer == qvp::answer::No) {
            // No restart is needed, since this method is entered with modem power off, which is
            // already the state that batteries require.
            modems.SetModemPowersTool(false);
            Window.AddSuccess("Power setting updated. Tool using batteries.");
            return;
        } else {
            Window.AddFailure("Modem reset detected. Aborting connection.");
            // The advice gets its own line because the exception carries just a short reason.
            Window.AddFailure(ErrorMessage6);
            throw EAbortAutoConnect("Modem Reset Enabling Power.");
        }
    } else {
        Window.AddSuccess("No DH modem reset detected.");
    }
    Window.AddProgress("Turning on power from modem to tool.", 20);
    modems.bToolPowerOn(communicator);
    Window.AddProgress("Modem power to tool enabled. Will now confirm.", 3);
    throw ERestartAutoConnect("Modem power to tool turned on.", false);
}

// Chooses a route when the uphole modem gave no usable answer. Over D2XX, a new-revision interface
// is taken as unpowered and ends the run, while an older one is accepted and the tool is tried
// through it. On other links a status request to the tool itself decides.
void TAutoConnectThread::HandleSilentUpholeModem(ICommunicator& communicator, bool newModem)
{
    TQVTool& tool = Window.Tool();
    if (communicator.bIsD2XX()) {
        if (newModem) Abort(ErrorMessage1, ErrorMessage1);
        Window.AddProgress("Connected with modem using older firmware.");
        SetUpTool(communicator, true, nullptr, tool);
        return;
    }
    Window.AddProgress("Establishing communication with tool.", 18);
    TStatusPacket status(SoftwareLog);
    // A reply proves that the tool can be reached, but not whether a modem sits in between, hence
    // the question that follows. The packet is then passed on, which spares SetUpTool a second
    // request.
    if (!status.Request(communicator, SilentUpholeStatusTries)) Abort(ErrorMessage5, ErrorMessage5);
    AskConnectionKind(communicator);
    SetUpTool(communicator, false, &status, tool);
}

// The answer matters beyond this run's messages: CheckFatalFlags offers the tool log on a direct
// link only, and the window offers the modem utility on a modem link only.
void TAutoConnectThread::AskConnectionKind(ICommunicator& communicator)
{
    TConnectionState& state = communicator.ConnectionState();
    if (AskYesNo("Unable to determine how tool is connected.",
                 "Unable to determine whether the tool is connected directly to the computer. This is caused by a "
                 "modem running older firmware or a tool connected directly using a usb to serial connection.\r\nIs "
                 "the tool connected using the wireline modem?\r\n\r\nClick Yes to confirm the tool is connected "
                 "using the wireline modem.\r\nClick No if the tool is connected directly, without a wireline "
                 "modem.")) {
        Window.AddProgress("Tool connected through modem.");
        state.SetModem();
        // The question covers modems with older firmware, so the new-revision mark must not remain
        // from an earlier detection.
        state.SetNewModem(false);
    } else {
        Window.AddProgress("Tool connected directly to PC.");
        state.SetDirect();
    }
}

// The order matters: modes are synchronized before larger packets are requested, and the digest
// fills the tool record before flags, system information and cache are handled. `given` may be
// null; if present, it replaces the first status request.
void TAutoConnectThread::SetUpTool(ICommunicator& communicator, bool wake, const TStatusPacket* given, TQVTool& tool)
{
    Window.AddProgress("Setting up tool.");
    if (wake) {
        Window.AddProgress("Waking up tool.", 6);
        // Silence only warns here, because the status request below, with its own tries, is the
        // real test.
        if (ProbeToolPrompt(communicator)) Window.AddSuccess("Tool awake.");
        else Window.AddWarning("No response. Tool may be unsychronized.");
    }
    std::optional<TStatusPacket> status;
    if (given) {
        status.emplace(*given);
    } else {
        Window.AddProgress("Getting tool status.", 14);
        status.emplace(SoftwareLog);
        if (!status->Request(communicator, StatusTries)) Abort("Status not received. Cannot talk to tool.", ErrorMessage7);
        Window.AddSuccess("Status received.");
    }
    Window.AddSuccess("Talking to tool");
    Window.AddProgress("Synchronizing communication.", 14);
    if (!VerifySynchronized(communicator, *status)) Abort("Could not synchronize", ErrorMessage7);
    Window.AddSuccess("Communication synchronized.");

    GetToolDigest(communicator, tool);
    CheckFatalFlags(communicator, tool);
    UpdateSystemInfo(communicator, tool);
    // With a survey active, set-up ends here: flags are not cleared, the calibration is not
    // loaded, and the cache is neither read nor written.
    if (Window.Manager().IsSurveyActive()) return;

    LoadToolCache(Window.DataFolder(), tool);
    Window.AddProgress("Clearing tool system flags.");
    if (tool.ConfirmClearTransientFlags()) {
        if (!ClearToolFlags(communicator)) Abort("Could not clear system flags.", ErrorMessage9);
        Window.AddSuccess("Flags cleared");
        // The record still holds the digest read before the clearing, so it is fetched again to
        // show the flags as they now are.
        GetToolDigest(communicator, tool);
    } else {
        Window.AddSuccess("No flags set on tool");
    }
    Window.AddProgress("Updating calibration", 50);
    if (tool.LoadCalibration(communicator)) {
        Window.AddSuccess("Calibration updated");
    } else {
        // The link is fine; only a survey start or a download will need the calibration.
        SoftwareLog.Warn("Calibration Not Loaded For Tool " + tool.GetSerialNumberText(), LogSource, __LINE__);
        Window.AddWarning(CalibrationNotLoaded);
    }
    // Reached without a calibration too, so what was learned about the tool is still saved.
    SaveToolCache(Window.DataFolder(), tool);
}

// Uses the given status for the first check only; after each change of modes a new one is
// requested. False means that the user declined another try, which SetUpTool turns into an abort.
// A tool that stops answering raises ENoToolStatusReply instead. Retries have no fixed number, as
// each needs a Yes.
bool TAutoConnectThread::VerifySynchronized(ICommunicator& communicator, const TStatusPacket& given)
{
    std::optional<TStatusPacket> status(given);
    if (!status->IsFullySynchronised()) {
        SyncCommunicatorModes(communicator, *status);
        Window.AddProgress("Verifying communication has synchronized", 14);
        for (;;) {
            // A new packet for each round keeps values of the previous reply out of the check.
            status.emplace(SoftwareLog);
            if (!status->Request(communicator, StatusTries)) throw ENoToolStatusReply(ErrorMessage5);
            if (status->IsFullySynchronised()) break;
            if (!AskYesNo("Could Not Synchronize With Tool",
                          std::string(ErrorMessage5) + "\r\n\r\nClick 'Yes' to retry\r\nClick 'No' to stopconnection."))
                return false;
            SyncCommunicatorModes(communicator, *status);
        }
    }
    // Must precede the choice of read mode, which asks the tool record whether a survey is
    // running.
    SyncSurveyStateWithTool(communicator, *status, Window.Tool());
    // A surveying tool answers its packets in binary, one in terminal mode in text.
    if (Window.Tool().IsInSurvey() && !status->IsTerminalMode()) communicator.SetReadBinary();
    else communicator.SetReadAscii();
    return true;
}

void TAutoConnectThread::GetToolDigest(ICommunicator& communicator, TQVTool& tool)
{
    Window.AddProgress("Getting tool digest", 14);
    TDigestHeaderPacket digest(SoftwareLog, Window.PacketsLogFile());
    if (!digest.Request(communicator, DigestTries)) Abort("Could not get tool digest", ErrorMessage8);
    // The time offset and identity text below are read from the record, so the digest has to be
    // stored first.
    tool.SetDigest(digest);
    SoftwareLog.Info("Tool Time Offset: " + std::to_string(tool.GetToolTimeOffset()), LogSource, __LINE__);
    Window.AddSuccess("Tool digest received and processed.");
    Window.AddSuccess(tool.GetIdentityText());
}

// Fatal flags do not stop the connection. The log is offered only when the link is direct, the
// tool is idle and the user agrees; over a modem or during a survey, a reminder line is all that
// follows.
void TAutoConnectThread::CheckFatalFlags(ICommunicator& communicator, TQVTool& tool)
{
    tool.ShowFlagWarnings();
    if (!tool.HasFatalFlags()) return;
    Window.AddFailure("Fatal Flags Set");
    if (!communicator.ConnectionState().IsDirect()) {
        Window.AddProgress("Please download tool log next time tool is connected directly to computer.");
        return;
    }
    if (!tool.IsIdle()) {
        Window.AddProgress("Please download tool log after stopping survey.");
        return;
    }
    const bool serial = communicator.bIsSerial();
    // An estimate for the progress line, 120 seconds on a serial link and 10 otherwise; it does
    // not limit the read.
    const int seconds = serial ? SerialLogSeconds : UsbLogSeconds;
    if (!AskYesNo("Retrieve Log From Tool?",
                  std::string("Do you want to get the tool log right now?\r\n") +
                      (serial ? "It may take up to several minutes to complete."
                              : "It will take several seconds to complete.")))
        return;
    SaveFlagsSetLog(communicator, tool, seconds);
}

// Reads the log into memory and writes it straight into an archive. The failures handled here are
// logged, shown as a warning and followed by a return, so set-up continues without the log.
void TAutoConnectThread::SaveFlagsSetLog(ICommunicator& communicator, TQVTool& tool, int seconds)
{
    Window.AddProgress("Getting log from tool", seconds);
    const std::string serial = tool.GetSerialNumberText();
    // The serial comes from the tool and becomes a file name.
    if (!IsPlainSerialNumber(serial)) {
        SoftwareLog.Warn("Tool Log Not Saved: Serial Number Not Usable As A File Name", LogSource, __LINE__);
        Window.AddWarning("Tool log not saved: the serial number cannot name a file.");
        return;
    }
    const std::filesystem::path documents(TOptionSettings::DocumentsDirectory());
    // The log goes into the archive under this name; no file of that name in
    // the documents folder is written or removed.
    const std::string logName = serial + " Log - Flags Set.txt";
    // With the time from the example above, the name asked for is "AllLogs#24-03-05 140709.zip";
    // the path actually used is the one returned here.
    const std::string archive =
        TLogManager::UnusedArchivePath((documents / ("AllLogs#" + ArchiveTimeText(qvp::UnixNow()) + ".zip")).string());
    std::error_code ec;
    // The error-code form does not throw for a folder that cannot be created, and an existing
    // folder is no error.
    std::filesystem::create_directories(documents, ec);
    std::string text;
    if (!ReadToolLogText(communicator, text)) {
        SoftwareLog.Warn("Could Not Get Log From Tool", LogSource, __LINE__);
        Window.AddWarning("Could not get log from tool: no complete log received.");
        return;
    }
    try {
        TLogManager::Instance().ZipLogs({}, archive, {{logName, text}});
    } catch (const std::exception& e) {
        // Caught here because Execute would otherwise end the whole connection over an optional
        // log.
        SoftwareLog.Warn(std::string("Could Not Archive Tool Log: ") + e.what(), LogSource, __LINE__);
        Window.AddWarning(std::string("Could not archive the tool log: ") + e.what());
        return;
    }
    Window.AddSuccess("Received log from tool.");
    Window.ShowMessageText("Log files received and saved to:\r\n" + archive);
    Window.AddSuccess(archive);
}

// Runs before the survey check in SetUpTool, so a surveying tool gets its information too. Failure
// aborts, as the window's success test needs this information along with the digest.
void TAutoConnectThread::UpdateSystemInfo(ICommunicator& communicator, TQVTool& tool)
{
    Window.AddProgress("Updating tool system info.", 14);
    TQVSystemUpdate update(SoftwareLog, Window.PacketsLogFile());
    if (!update.UpdateToolInfo(communicator, tool, SystemInfoTries)) Abort("Could not update system info.", ErrorMessage14);
    Window.AddSuccess("System info updated.");
    Window.AddProgress(tool.GetSystemInfoText());
}
