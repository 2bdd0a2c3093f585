/*
 * Runs the operator's modem commands: status, reset, tool power and saving the modem log. Each
 * takes the connection and reports its steps to a progress view. The reset and power commands end
 * in GetModemStatus, so their true means that both modems' status was read afterwards, not merely
 * that the command went out. Saving the log is separate and ends in a zip archive.
 */
#include "Telvinar/Commander/TelvinarModemCommander.h"

#include <ctime>
#include <filesystem>
#include <stdexcept>

#include "core/Connections/Communicator.h"
#include "core/Connections/ConnectionState.h"
#include "core/Connections/ModemCommunicator.h"
#include "core/Logging/LogManager.h"
#include "core/ViewFramework/ProgressView.h"
#include "core/ViewFramework/UserResponse.h"
#include "platform/Clock.h"

namespace fs = std::filesystem;

namespace Telvinar {
namespace {

constexpr std::uint32_t ModemOffMs = 3000;
constexpr std::uint32_t ModemOnMs = 4000;
// The wait for ']' starts only once '>' has arrived, so a silent tool costs 6 seconds, not 7.
constexpr std::uint32_t PowerUpPromptMs = 6000;
constexpr std::uint32_t PowerUpBracketMs = 1000;
constexpr const char* SendFailed = "Failed to send command to modem. Check communication.";
constexpr const char* SwitchedVerifying = "Tool power switched. Updating status to verify.";

TModemCommunicator& Modem(ICommunicator& comm) { return comm.ConnectionState().ModemCommunicator(); }

}  // namespace

// One command brings both answers, so the uphole status must be read before the downhole one. On
// failure the view is finished with the reason; on success it is left open for the caller.
bool GetModemStatus(ICommunicator& comm, TProgressView& progress)
{
    TModemCommunicator& modem = Modem(comm);
    if (!modem.bSendStatusCommand(comm)) {
        progress.Finish("Could not send modem status command.");
        return false;
    }
    progress.Marquee("Status command sent.");
    progress.Marquee("Waiting for UH status.");
    if (!modem.bReadUpholeStatus(comm)) {
        progress.Finish("Could not get UH status.");
        return false;
    }
    progress.Marquee("UH status received.");
    // Done as soon as the uphole modem has answered, so the connection stays marked even when the
    // downhole status then fails.
    comm.ConnectionState().SetModem();
    progress.Marquee("Waiting for DH status.");
    if (!modem.bReadDownholeStatus(comm)) {
        progress.Finish("Could not get DH status.");
        return false;
    }
    progress.Marquee("DH status received.");
    return true;
}

bool ResetModem(ICommunicator& comm, TProgressView& progress)
{
    progress.Marquee("Putting modem to sleep");
    if (!TModemCommunicator::bSendCommand(comm, 'Z')) return false;
    progress.Marquee("Waiting for response.");
    std::uint8_t found = 0;
    // Three outcomes matter: silence marks the uphole modem as not responding, '>' ends the reset,
    // and '*' or '?' goes on to the next wait.
    if (!comm.bRxUntilAnyCharInUnits("*>?", found, 1)) {
        Modem(comm).MarkUpholeNoResponse();
        return false;
    }
    if (found == '>') return false;  // the tool answered, not a modem
    progress.Progress(50, "Modem sleeping.");
    // A further '*' is needed even when the first character found was one. Without it the modem is
    // marked as unsupported, and no wake-up command is sent.
    if (!comm.bWaitForCharInUnits('*', 1)) {
        Modem(comm).MarkUpholeUnsupported();
        return false;
    }
    progress.Marquee("Waiting for modem to turn off.");
    // The wake-up command must not go out while the modem is still shutting down, so the pause
    // comes first.
    qvp::Clock().SleepMs(ModemOffMs);
    progress.Progress(75, "Sending wakeup command.");
    if (!TModemCommunicator::bSendCommand(comm, 'R')) return false;
    progress.Marquee("Waiting for modem to turn on.");
    qvp::Clock().SleepMs(ModemOnMs);
    // The result is ignored on purpose: a missing prompt does not fail the reset, as the status
    // read that follows decides.
    comm.bWaitForCharInUnits('>', 3);
    return GetModemStatus(comm, progress);
}

bool ToolPowerOff(ICommunicator& comm, TProgressView& progress)
{
    progress.Start("Sending command to turn off modem power to tool.");
    // Case matters: 'o' turns the tool's power off and 'O' turns it on.
    if (!TModemCommunicator::bSendCommand(comm, 'o')) return false;
    progress.Finish("Modem not powering tool. Updating status to verify.");
    return GetModemStatus(comm, progress);
}

// The tool's prompt is read away before the status command, or its characters would stand in front
// of the modem's answer. A prompt that never comes is no failure; only the send and the status
// read decide the result.
bool ToolPowerOn(ICommunicator& comm, TProgressView& progress)
{
    progress.Start("Sending command to turn on modem power to tool.");
    if (!TModemCommunicator::bSendCommand(comm, 'O')) return false;
    progress.Marquee("Modem powering tool. Waiting for power to turn on.");
    // Reads away the prompt of the tool that has just powered up.
    if (comm.bRxUntilChar('>', PowerUpPromptMs)) comm.bRxUntilChar(']', PowerUpBracketMs);
    progress.Finish("Updating status to verify.");
    return GetModemStatus(comm, progress);
}

bool SetToolPower26V(ICommunicator& comm, TProgressView& progress)
{
    progress.Start("Sending command to switch tool power to 26.5 V.");
    // The voltage is not compared here: a true result says that the status was read after the
    // switch, and the operator verifies the value.
    if (!Modem(comm).bToolPower26V(comm)) {
        progress.Finish(SendFailed);
        return false;
    }
    progress.Finish(SwitchedVerifying);
    return GetModemStatus(comm, progress);
}

bool SetToolPower12V(ICommunicator& comm, TProgressView& progress)
{
    progress.Start("Sending command to switch tool power to 12.0 V.");
    if (!Modem(comm).bToolPower12V(comm)) {
        progress.Finish(SendFailed);
        return false;
    }
    progress.Start(SwitchedVerifying);
    return GetModemStatus(comm, progress);
}

// The day is that of the local time zone, written as year, month and day with two digits each in
// front of "#ModemLogs.zip". UnusedArchivePath has the last word on the name, so the result can
// differ from that pattern.
std::string ModemLogArchivePath(const std::string& folder, std::int64_t unixSeconds)
{
    const std::time_t now = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    localtime_r(&now, &local);
    // The date takes 8 characters and a terminating null, which fit.
    char date[16];
    std::strftime(date, sizeof date, "%y-%m-%d", &local);
    // A second fetch the same day must not replace the first archive.
    return TLogManager::UnusedArchivePath((fs::path(folder) / (std::string(date) + "#ModemLogs.zip")).string());
}

// False covers a cancelled dialogue, a log without lines, a failed archive and also an incomplete
// log that was archived all the same. progress may be null.
bool SaveModemLogToZip(ICommunicator& comm, TProgressView* progress)
{
    TUserResponse question;
    // Shows the operator where the log would go. The path is worked out again after the log has
    // been read, since the day or the files in the folder may have changed by then; the final name
    // can thus differ from the one shown.
    const auto packQuestion = [](const std::string& chosen) {
        return TLogManager::PackQuestion("The modem log", chosen,
                                         ModemLogArchivePath(fs::path(chosen).parent_path().string(), qvp::UnixNow()));
    };
    if (!question.AskSaveName("Modem Log File", "Text (*.txt)|*.txt", "txt", packQuestion)) return false;
    const std::string file = question.FileName;
    std::vector<std::string> lines;
    // A broken transfer still leaves the lines that arrived, and these are worth archiving; whole
    // keeps the difference for the closing message and the return value.
    const bool whole = TModemCommunicator::ReadModemLog(comm, lines, progress);
    if (lines.empty()) return false;
    // The log goes into the archive under the chosen name, never into a file
    // of that name: one already there (a survey's file) stays as it was.
    const std::string archive = ModemLogArchivePath(fs::path(file).parent_path().string(), qvp::UnixNow());
    try {
        // The log goes in as a pair of entry name and text straight from memory, and the entry
        // gets only the file name, without its folder.
        TLogManager::Instance().ZipLogs(
            {}, archive, {{fs::path(file).filename().string(), TModemCommunicator::ModemLogText(lines)}});
    } catch (const std::runtime_error& e) {
        // Logged by the archive; the operator reads why here.
        if (progress) progress->Finish(e.what());
        return false;
    }
    if (progress)
        progress->Finish(ModemLogPackedText(file, archive, whole, true),
                         ModemLogPackedText(file, archive, whole, true));
    return whole;
}

std::string ModemLogPackedText(const std::string& chosenFile, const std::string& archive, bool whole, bool wholePaths)
{
    // The wording tells the operator when only a part of the log was packed.
    return TLogManager::PackedText(whole ? "Modem log" : "What arrived of the modem log", chosenFile, archive,
                                   wholePaths);
}

}  // namespace Telvinar
