/*
 * Starts a survey on a thread of its own, as a chain of steps in which a failed one ends the run:
 * name check, tool checks, start menu, confirmation, then the record and the settings, whose
 * refusal is ignored. MenuEnded and AtReadyPrompt carry what the menu and the escape met to the
 * later steps, which use them to decide whether the tool may be asked anything. The link reads
 * binary only after the menu has been answered, and goes back to ASCII when the switch is not
 * confirmed. Lines on the window tell the operator what happened, while the outcome itself is left
 * in the tool record.
 */
#include "core/LongProgress/StartSurvey/StartSurveyThread.h"

#include <exception>
#include <optional>
#include <string>

#include "core/Commands/QV2DException.h"
#include "core/Commands/TerminalCommands.h"
#include "core/Commands/ToolDialogue.h"
#include "core/Connections/Communicator.h"
#include "core/Connections/ConnectionState.h"
#include "core/Logging/LogFile.h"
#include "core/LongProgress/StartSurvey/StartSurveyForm.h"
#include "core/LongProgress/ToolCheckSteps.h"
#include "core/Packets/StatusPacket.h"
#include "core/QVCommunicators/QVTerminalComm.h"
#include "core/QVCommunicators/SettingsUpdater.h"
#include "core/Settings/OptionSettings.h"
#include "core/Settings/SettingsManager.h"
#include "core/Settings/TestingSettings.h"
#include "core/Tool/QVTool.h"
#include "platform/Clock.h"

TStartSurveyThread::TStartSurveyThread(TStartSurveyForm& window)
    : Window(window), SoftwareLog(window.SoftwareLogFile())
{
    // Execute may run before this constructor returns, so both references are bound in the
    // initialiser list, ahead of the start.
    Start();
}

TStartSurveyThread::~TStartSurveyThread()
{
    // Execute works on this object's members, so the thread must have ended before they go.
    // Terminated is looked at only once, ahead of StartSurvey; from then on the wait lasts until
    // the steps come to an end.
    Terminate();
    WaitFor();
}

int TStartSurveyThread::RetryCount() { return Window.Settings().GetTestingSettings().GetRetryCount(); }

void TStartSurveyThread::Execute()
{
    qvp::SetCurrentThreadName("StartSurvey");
    ICommunicator& communicator = Window.Communicator();
    try {
        communicator.bFlushRx();
        // A Stop pressed before the worker got this far ends it here, with nothing sent to the
        // tool and no line written.
        if (Terminated() || communicator.ConnectionState().IsOverrideCancel()) return;
        StartSurvey();
    } catch (const std::exception& e) {
        // Errors that the steps do not handle themselves become a line here. The tool record stays
        // as it was, so an error after tool.StartSurvey does not take back the start.
        Window.AddFailure(std::string("Unexpected Error Occured: ") + e.what());
    }
}

bool TStartSurveyThread::StartSurvey()
{
    ICommunicator& communicator = Window.Communicator();
    TQVTool& tool = Window.Tool();
    TSettingsManager& settings = Window.Settings();
    SoftwareLog.Info("Preparing For Survey", LogSource, __LINE__);
    // The name goes out raw into the tool's menu: refused before anything is sent.
    const std::string refusal = SurveyNameRefusal(settings.GetOptionSettings().GetSurveyName());
    if (!refusal.empty()) {
        SoftwareLog.Warn(refusal, LogSource, __LINE__);
        Window.AddFailure(refusal);
        return false;
    }
    // All these questions come before the start menu opens, because inside the menu the tool would
    // take them as answers.
    if (!CheckTool()) return false;

    Window.AddProgress("Starting survey. Sending parameters.");
    SoftwareLog.Verbose("Entering Binary Survey Mode", LogSource, __LINE__);
    bool sent = false;
    // RetryCount counts the tries after the first: 2 allows three runs through the menu, 0 just
    // one. A failed run has escaped the menu before the next begins.
    for (int attempt = 0; attempt <= RetryCount() && !sent; ++attempt) sent = SendStartParameters();
    if (!sent) {
        Window.AddWarning("Could not start survey. Invalid survey parameters used.");
        SoftwareLog.Warn("Could Not Start Survey. Invalid Parameters", LogSource, __LINE__);
        // The failed attempt has already escaped, so AtReadyPrompt is up to date for this.
        ReportNameLeftOnTool();
        return false;
    }

    // Started only once the tool has said so, with its survey parameters or its status.
    communicator.SetReadBinary();
    TSettingsUpdater updater(SoftwareLog, Window.PacketsLogFile());
    if (!ConfirmSurveyMode(updater)) {
        // The escape and the name check after it deal with terminal prompts, so the link leaves
        // binary reading first. The escape must also precede the report, which relies on the
        // AtReadyPrompt it sets.
        communicator.SetReadAscii();
        Window.AddFailure("Tool did not switch to survey mode.");
        SoftwareLog.Error("Tool Did Not Switch To Survey Mode", LogSource, __LINE__);
        EscapeToReady();
        ReportNameLeftOnTool();
        return false;
    }
    // From here the run counts as a success, whatever becomes of the settings below.
    tool.StartSurvey(Window.IsWireline());
    Window.AddSuccess("Survey started.");
    if (Window.IsWireline()) {
        TLogFile& packets = Window.PacketsLogFile();
        packets.Raw("===== Wireline Survey Started =====");
        packets.Raw(tool.GetIdentityText());
        packets.Raw(";" + tool.Calibration().GetActiveHexText());
    }
    Window.AddProgress("Updating survey parameters.", SettingsSeconds);
    // Kept as the tool's later reports show it; a refused setting does not undo the start.
    (void)updater.SendSurveySettings(communicator, settings);
    SoftwareLog.Info("===== Survey Started =====", LogSource, __LINE__);
    // Reached by a confirmed start only; the failing paths leave this option as it was.
    settings.GetOptionSettings().SetOverwriteAccepted(true);
    return true;
}

bool TStartSurveyThread::CheckTool()
{
    ICommunicator& communicator = Window.Communicator();
    TQVTool& tool = Window.Tool();
    SoftwareLog.Verbose("Updating Tool Information", LogSource, __LINE__);
    Window.AddProgress("Update tool details.", DigestProgressSeconds);
    // The digest comes first because it fills the tool record, and the identity, flag and memory
    // checks below go by that record.
    if (!ReadDigestStep(Window, tool, communicator, SoftwareLog, Window.PacketsLogFile(), LogSource, RetryCount()))
        return false;
    Window.AddSuccess("Tool details updated.");
    Window.AddProgress(tool.GetIdentityText());

    SoftwareLog.Verbose("Checking System Flags", LogSource, __LINE__);
    if (!tool.ConfirmContinueWithFlags()) {
        SoftwareLog.Warn("Fatal Flags Set. Aborting Survey Start", LogSource, __LINE__);
        Window.AddFailure("Fatal flags are set. Tool might not operate correctly.");
        Window.AddFailure("Aborting start survey.");
        return false;
    }
    SoftwareLog.Verbose("Checking Tool Memory", LogSource, __LINE__);
    if (tool.IsMemoryFull()) {
        SoftwareLog.Warn("Tool Memory Full", LogSource, __LINE__);
        Window.AddFailure("Tool memory full. Please clear memory.");
        return false;
    }
    SoftwareLog.Verbose("Setting Tools Time", LogSource, __LINE__);
    Window.AddProgress("Setting tools time", ToolTimeSeconds);
    if (!SetToolTimeWithRetries(communicator, RetryCount())) {
        Window.AddFailure("Could not set tool's time. Check communication.");
        SoftwareLog.Error("Could Not Set Tools Time", LogSource, __LINE__);
        return false;
    }
    Window.AddSuccess("Time set");
    if (!LoadCalibration()) return false;

    Window.AddProgress("Checking for survey name on tool.", NameCheckSeconds);
    SoftwareLog.Verbose("Checking Survey Name", LogSource, __LINE__);
    try {
        if (IsSurveyOnTool(communicator, Window.Settings().SurveyNameText())) {
            Window.AddFailure("Survey name already exists on tool. Clear memory or enter a new name.");
            SoftwareLog.Info("Survey Name Already Exists Aborting Start Survey", LogSource, __LINE__);
            return false;
        }
    } catch (const EQVCommException& e) {
        // A check that failed tells nothing about the name, so it stops the start just as a name
        // already taken does.
        SoftwareLog.Error("Survey Name Check Failed: " + e.Message(), LogSource, __LINE__);
        Window.AddFailure(e.Message());
        return false;
    }
    // Not found is the good outcome here: the name is free for the new survey.
    Window.AddSuccess("Survey name not on tool: free to use.");
    return true;
}

bool TStartSurveyThread::LoadCalibration()
{
    // The braces fill TCalibrationStepTexts in field order: the loading line, the loaded line and
    // the seconds for its countdown.
    return LoadCalibrationStep(Window, Window.Tool(), Window.Communicator(), SoftwareLog, LogSource,
                               {"Getting tool calibration which may take a while.", "Calibration loaded successfully",
                                CalibrationSeconds});
}

bool TStartSurveyThread::ConfirmSurveyMode(TSettingsUpdater& updater)
{
    ICommunicator& communicator = Window.Communicator();
    // Receiving the survey parameters is proof enough; the status is asked only when they did not
    // come.
    if (updater.ReadOnce(communicator)) return true;
    // Still in its start menu the tool would take a status request as an answer.
    if (!MenuEnded) return false;
    // The tool may well be surveying with its announcement lost or damaged
    // on the line; escaping it now would leave the survey on the tool.
    SoftwareLog.Warn("Survey Parameters Not Received. Asking For The Tool's Status", LogSource, __LINE__);
    Window.AddWarning("Survey parameters not received. Asking the tool for its status.");
    // What is left of a damaged packet would stand before the answer.
    communicator.bDrainRx();
    // Only a missing answer is asked for again; the first status that arrives decides, for or
    // against. With a RetryCount of 2 that makes up to three requests of one try each.
    for (int attempt = 0; attempt <= RetryCount(); ++attempt) {
        TStatusPacket status(SoftwareLog);
        if (!status.Request(communicator, 1)) continue;
        if (status.IsTerminalMode()) {
            SoftwareLog.Warn("Tool Reports Terminal Mode", LogSource, __LINE__);
            return false;
        }
        SoftwareLog.Info("Tool Reports Survey Mode", LogSource, __LINE__);
        Window.AddSuccess("Tool reports survey mode.");
        return true;
    }
    return false;
}

void TStartSurveyThread::ReportNameLeftOnTool()
{
    ICommunicator& communicator = Window.Communicator();
    TSettingsManager& settings = Window.Settings();
    const std::string name = settings.GetOptionSettings().GetSurveyName();
    // Three states: true for a name found, false for a name not there, empty when the tool was not
    // asked or the check failed.
    std::optional<bool> held;
    // Away from its ready prompt the tool would take the question as answers.
    if (AtReadyPrompt) {
        try {
            held = IsSurveyOnTool(communicator, settings.SurveyNameText());
        } catch (const EQVCommException& e) {
            SoftwareLog.Warn("Survey Name Check After Failed Start: " + e.Message(), LogSource, __LINE__);
        }
    }
    // An empty optional does not equal false, so only a clear "not there" returns silently.
    if (held == false) return;
    const std::string recovery =
        "Enter a new survey name before starting again (clearing the tool's memory also frees the name, but "
        "erases every survey on the tool).";
    // This tests whether there is an answer, not its value; false has returned above, so an answer
    // here means the name was found.
    if (held) {
        SoftwareLog.Warn("Survey Name Left On Tool By Failed Start", LogSource, __LINE__);
        Window.AddFailure("The tool now holds a survey named \"" + name + "\". " + recovery);
    } else {
        Window.AddWarning("The tool may now hold a survey named \"" + name +
                          "\". If the next start says the name exists: " + recovery);
    }
}

void TStartSurveyThread::EscapeToReady()
{
    ICommunicator& communicator = Window.Communicator();
    AtReadyPrompt = false;
    // Both rounds are sent even when the first meets the prompt. One prompt out of the two is
    // enough, as a miss in the second does not clear the flag.
    for (int i = 0; i < 2; ++i) {
        communicator.bTxCommand('!', ControlByte);
        if (CheckOkPrompt(communicator)) AtReadyPrompt = true;
    }
}

bool TStartSurveyThread::SendStartParameters()
{
    ICommunicator& communicator = Window.Communicator();
    (void)SendSurveyStartCommand(communicator, Window.IsWireline());
    SoftwareLog.Info("Sending Starting Parameters", LogSource, __LINE__);
    Window.SetCounterLine("Sending starting parameters.", 0);
    // Declared outside the try so that the handler can name the prompt that failed.
    int prompt = 1;
    try {
        // The 25th answered prompt counts as the end of the menu.
        for (; prompt <= MaxPrompts; ++prompt) {
            if (!AnswerSurveyPrompt(communicator, Window.Settings())) break;
            Window.SetCounterValue(prompt);
        }
        // If seven prompts are answered and the eighth call reports the end, prompt is 8 and the
        // flag is true. If all 25 are answered, prompt is 26 and the flag is false, yet the method
        // still returns true. An exception skips this line, but ConfirmSurveyMode is reached only
        // after a run that has set it.
        MenuEnded = prompt <= MaxPrompts;
    } catch (const EQVCommException& e) {
        // Leaves the half-answered menu, so that the next attempt or the name check can begin at
        // the ready prompt.
        EscapeToReady();
        Window.AddFailure("Failed to send parameter " + std::to_string(prompt));
        Window.AddFailure(e.Message());
        SoftwareLog.Error(e.Message(), LogSource, __LINE__);
        return false;
    }
    Window.AddSuccess("Parameters sent.");
    Window.AddSuccess("Waiting for tool to switch to survey mode.", SwitchSeconds);
    // Lasts as long as the five-second countdown just shown. True then means only that the
    // parameters went out; ConfirmSurveyMode finds out whether the tool switched.
    qvp::Clock().SleepMs(SurveySwitchWaitMs);
    return true;
}
