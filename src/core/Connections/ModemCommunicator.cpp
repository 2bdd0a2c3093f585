#include "Connections/ModemCommunicator.h"

#include <filesystem>
#include <vector>

#include "Connections/ActiveConnection.h"
#include "Connections/Communicator.h"
#include "Connections/ConnectionState.h"
#include "Connections/ConnectionStateRestorer.h"
#include "Lintrel/Rev1Modem.h"
#include "ViewFramework/ProgressView.h"
#include "platform/Clock.h"
#include "platform/Process.h"

namespace {

constexpr std::uint8_t StatusLetter = 'S';
constexpr std::uint8_t SleepLetter = 'Z';
constexpr std::uint8_t WakeLetter = 'R';
constexpr std::uint8_t PowerOnLetter = 'O';
constexpr std::uint8_t PowerOffLetter = 'o';
constexpr std::uint8_t Power26VLetter = 'G';
constexpr std::uint8_t Power12VLetter = 'g';
constexpr std::uint8_t LineOpen = '*';
constexpr std::uint8_t ToolPrompt = '>';
constexpr std::uint32_t ModemOffMs = 3000;
constexpr std::uint32_t ModemOnMs = 4000;
constexpr std::uint32_t BracketMs = 1000;

TModemCommunicator& Modem(ICommunicator& comm) { return comm.ConnectionState().ModemCommunicator(); }

}  // namespace

bool TModemCommunicator::bWaitRepeatedly(ICommunicator& comm, std::uint8_t byte, int times)
{
    for (int i = 0; i < times; ++i)
        if (!comm.bWaitForCharInUnits(byte, 1)) return false;
    return true;
}

bool TModemCommunicator::bSendCommand(ICommunicator& comm, std::uint8_t letter)
{
    // The modems take "+++" as an escape only after this much silence.
    while (!comm.bIdleSinceTx(CommandGuardMs)) qvp::Clock().SleepMs(GuardPollMs);
    TConnectionStateRestorer restorer(comm);
    comm.DisableOnesComplement();
    const std::uint8_t escape[3] = {'+', '+', '+'};
    if (!comm.bTxChars(escape, sizeof escape)) return false;
    return comm.bTxChar(letter);
}

bool TModemCommunicator::bSendStatusCommand(ICommunicator& comm) { return bSendCommand(comm, StatusLetter); }

int TModemCommunicator::iReadStatusLines(ICommunicator& comm)
{
    int lines = 0;
    for (;;) {
        std::uint8_t buffer[StatusLineBufferSize] = {};
        if (!comm.bRxUntilCharInUnits(LineOpen, buffer, sizeof buffer, 1)) return lines;
        const std::string line(reinterpret_cast<const char*>(buffer));
        bParseStatusLine(line);
        ++lines;
        if (bIsEndOfStatus(line)) return lines;
        if (!comm.bWaitForCharInUnits(LineOpen, 1)) return lines;
    }
}

bool TModemCommunicator::bReadUpholeStatus(ICommunicator& comm)
{
    TConnectionStateRestorer restorer(comm);
    comm.SetReadAscii();
    std::uint8_t reply = 0;
    if (!comm.bRxUntilChar(std::string_view("*>"), reply, FirstReplyMs)) {
        MarkUpholeNoResponse();
        return false;
    }
    if (reply == ToolPrompt) {
        // The tool took the escape itself: no modem. Leave its value prompt.
        MarkUpholeUnsupported();
        comm.bWaitForCharInUnits('S', 2);
        comm.bRxUntilChar('=', BracketMs);
        comm.bTxChar('!');
        comm.bWaitForCharInUnits(']', 1);
        return false;
    }
    try {
        const bool valid = iReadStatusLines(comm) > MinimumListingLines;
        Uphole.SetStatusValid(valid);
        return valid;
    } catch (const ERev1Modem&) {
        if (!bWaitRepeatedly(comm, LineOpen, 6)) return false;
        Uphole.SetStatusValid(true);
        return true;
    }
}

bool TModemCommunicator::bReadDownholeStatus(ICommunicator& comm)
{
    if (Uphole.IsRev1()) return bWaitRepeatedly(comm, LineOpen, 4);
    TConnectionStateRestorer restorer(comm);
    comm.SetReadAscii();
    if (!comm.bWaitForCharInUnits(LineOpen, 1)) return false;
    try {
        const bool valid = iReadStatusLines(comm) > MinimumListingLines;
        SetDownholeStatusValid(valid);
        return valid;
    } catch (const ERev1Modem&) {
        return bWaitRepeatedly(comm, '\n', 3);
    }
}

bool TModemCommunicator::bReadStatus(ICommunicator& comm, TProgressView& progress)
{
    TModemCommunicator& modem = Modem(comm);
    if (!modem.bSendStatusCommand(comm)) {
        progress.Finish("Could not send modem status command.");
        return false;
    }
    progress.Finish("Status command sent.");
    progress.Finish("Waiting for UH status.");
    if (!modem.bReadUpholeStatus(comm)) {
        progress.Finish("Could not get UH status.");
        return false;
    }
    progress.Finish("UH status received.");
    // The type becomes modem; a newer interface found on USB stays one.
    TConnectionState& state = comm.ConnectionState();
    const bool newModem = state.IsNewModem();
    state.SetModem();
    state.SetNewModem(newModem);
    progress.Finish("Waiting for DH status.");
    if (!modem.bReadDownholeStatus(comm)) {
        progress.Finish("Could not get DH status.");
        return false;
    }
    progress.Finish("DH status received.");
    return true;
}

bool TModemCommunicator::bResetModem(ICommunicator& comm, TProgressView& progress)
{
    TModemCommunicator& modem = Modem(comm);
    progress.Start("Putting modem to sleep");
    if (!bSendCommand(comm, SleepLetter)) return false;
    progress.Progress(25, "Waiting for response.");
    std::uint8_t reply = 0;
    if (!comm.bRxUntilAnyCharInUnits("*>?", reply, 1)) {
        modem.MarkUpholeNoResponse();
        return false;
    }
    if (reply == ToolPrompt) return false;
    progress.Progress(50, "Modem sleeping.");
    if (!comm.bWaitForCharInUnits(LineOpen, 1)) {
        modem.MarkUpholeUnsupported();
        return false;
    }
    progress.Progress(60, "Waiting for modem to turn off.");
    qvp::Clock().SleepMs(ModemOffMs);
    progress.Progress(80, "Sending wakeup command.");
    if (!bSendCommand(comm, WakeLetter)) return false;
    progress.Progress(85, "Waiting for modem to turn on.");
    qvp::Clock().SleepMs(ModemOnMs);
    comm.bWaitForCharInUnits(ToolPrompt, 3);
    return bReadStatus(comm, progress);
}

bool TModemCommunicator::bResetModemQuietly(ICommunicator& comm)
{
    if (!bSendCommand(comm, SleepLetter)) return false;
    std::uint8_t reply = 0;
    if (!comm.bRxUntilAnyCharInUnits("*>?", reply, 1) || reply == ToolPrompt) return false;
    if (!comm.bWaitForCharInUnits(LineOpen, 1)) return false;
    qvp::Clock().SleepMs(ModemOffMs);
    if (!bSendCommand(comm, WakeLetter)) return false;
    if (!comm.bWaitForCharInUnits(LineOpen, 3)) return false;
    // The modem answered; whatever else came behind its answer is dropped.
    comm.bDrainRx();
    return true;
}

bool TModemCommunicator::bToolPowerOn(ICommunicator& comm)
{
    if (!bSendCommand(comm, PowerOnLetter)) return false;
    // Without text reads the answer is not looked at; the caller checks the
    // power with a later status.
    if (!comm.IsReadAscii()) return true;
    return comm.bWaitForCharInUnits(ToolPrompt, 1) && comm.bRxUntilChar(']', BracketMs);
}

bool TModemCommunicator::bToolPowerOff(ICommunicator& comm) { return bSendCommand(comm, PowerOffLetter); }
bool TModemCommunicator::bToolPower26V(ICommunicator& comm) { return bSendCommand(comm, Power26VLetter); }
bool TModemCommunicator::bToolPower12V(ICommunicator& comm) { return bSendCommand(comm, Power12VLetter); }

bool TModemCommunicator::bStartModemUtility(const std::string& folder, TActiveConnection& active)
{
    TLogFile& log = active.ConnectionState().SoftwareLog();
    const std::string path = (std::filesystem::path(folder) / UtilityFileName).string();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        log.Error("Utility Not Found", __FILE__, __LINE__);
        return false;
    }
    std::vector<std::string> arguments;
    std::string commandLine = "\"" + path + "\"";
    ICommunicator& comm = active.GetCommunicator();
    if (comm.bIsSerial()) {
        arguments.push_back(comm.PortName());
        commandLine += " " + comm.PortName();
    }
    log.Info(commandLine, __FILE__, __LINE__);
    // The utility opens the device itself.
    active.bDisconnect();
    int error = 0;
    if (qvp::SpawnDetached(path, arguments, error)) return true;
    log.Error("Process Not Started: ", __FILE__, __LINE__);
    log.Error(std::to_string(static_cast<unsigned>(error)), __FILE__, __LINE__);
    // Nothing took the link over: the program keeps its own.
    active.bConnect();
    return false;
}
