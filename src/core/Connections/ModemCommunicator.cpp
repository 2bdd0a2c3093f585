/*
 * Drives the modems by short text commands and reads their answers. Each command goes through
 * bSendCommand: silence on the line, "+++" and one letter. Answers are marked off by stars:
 * bReadStatus reads the uphole listing and then the downhole one after a single command, PingModem
 * judges by the first known character, and ReadModemLog collects lines up to the end marker, using
 * a counter in the first line to turn modem seconds into local times. Results go into the modem
 * state and the shared connection type, and the shared stop flag can cut waits short.
 */
#include "core/Connections/ModemCommunicator.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <vector>

#include "core/Connections/ActiveConnection.h"
#include "core/Connections/Communicator.h"
#include "core/Connections/ConnectionState.h"
#include "core/Connections/ConnectionStateRestorer.h"
#include "core/Lintrel/Rev1Modem.h"
#include "core/ViewFramework/ProgressView.h"
#include "platform/Clock.h"
#include "platform/Process.h"
#include "platform/ReplaceFile.h"

namespace {

// Case matters in the command letters: 'O' and 'o', like 'G' and 'g', are opposite commands.
constexpr std::uint8_t StatusLetter = 'S';
constexpr std::uint8_t SleepLetter = 'Z';
constexpr std::uint8_t WakeLetter = 'R';
constexpr std::uint8_t PowerOnLetter = 'O';
constexpr std::uint8_t PowerOffLetter = 'o';
constexpr std::uint8_t Power26VLetter = 'G';
constexpr std::uint8_t Power12VLetter = 'g';
constexpr std::uint8_t LogLetter = 'L';
constexpr std::uint8_t LineOpen = '*';
constexpr std::uint32_t AfterNotLiveMs = 50;
constexpr const char* ClockKey = "Current Time(Sec): ";
constexpr const char* LogEnd = "End of Communication Log";
constexpr std::uint8_t ToolPrompt = '>';
constexpr std::uint32_t ModemOffMs = 3000;
constexpr std::uint32_t ModemOnMs = 4000;
constexpr std::uint32_t BracketMs = 1000;
constexpr std::uint32_t LogCountdownStepMs = 1000;

TModemCommunicator& Modem(ICommunicator& comm) { return comm.ConnectionState().ModemCommunicator(); }

// Blanks and control characters off both ends.
std::string Trimmed(std::string_view text)
{
    std::size_t first = 0, last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= ' ') ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ') --last;
    return std::string(text.substr(first, last - first));
}

// The whole text as a decimal integer (an optional sign, then digits).
bool ParseInteger(const std::string& text, std::int64_t& value)
{
    const bool signed_ = !text.empty() && (text[0] == '-' || text[0] == '+');
    const bool negative = signed_ && text[0] == '-';
    std::size_t i = signed_ ? 1 : 0;
    // A lone sign has no digits and is refused, as is empty text. At most 18 digits are taken, so
    // the sum below stays under 10^18 and cannot overflow 64 bits.
    if (i == text.size() || text.size() - i > 18) return false;
    std::int64_t n = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        n = n * 10 + (text[i] - '0');
    }
    value = negative ? -n : n;
    return true;
}

// Seconds from 1970 of the local wall-clock time now (no zone).
std::int64_t LocalNowSeconds()
{
    const std::time_t now = static_cast<std::time_t>(qvp::UnixNow());
    std::tm local{};
    localtime_r(&now, &local);
    // The zone's offset is added here, once: at two hours east of UTC, 1000000 becomes 1007200.
    // Whoever formats the result must therefore use gmtime, not localtime.
    return static_cast<std::int64_t>(now) + local.tm_gmtoff;
}

// One line of a modem log list: "* " + time + " " + line.
std::string LogListLine(const std::string& trimmed, std::int64_t offset)
{
    return "* " + TModemCommunicator::FormatLogTime(trimmed, offset) + " " + trimmed;
}

// The bytes stored by a read that ended with or without its terminator.
std::string Stored(const std::vector<std::uint8_t>& buffer)
{
    const char* text = reinterpret_cast<const char*>(buffer.data());
    // The text ends at the first zero byte, or at the buffer's end if there is none, so the buffer
    // has to be zeroed before each read.
    return std::string(text, strnlen(text, buffer.size()));
}

// The opening '*' of the log's first line, within one time-out unit; with a
// progress view the seconds left are shown as they run out.
bool WaitForLogStart(ICommunicator& comm, TProgressView* progress)
{
    const std::uint32_t total = comm.TimeoutUnitMs();
    if (!progress) return comm.bRxUntilChar(LineOpen, total);
    const std::uint64_t start = qvp::Clock().TickMs();
    const std::uint64_t deadline = start + total;
    std::uint64_t shown = 0;
    for (std::uint64_t now = start; now < deadline; now = qvp::Clock().TickMs()) {
        const std::uint64_t left = deadline - now;
        // Rounded up, so the display does not reach zero while time is left: 4001 ms shows 5
        // seconds and 4000 ms shows 4.
        const std::uint64_t seconds = (left + 999) / 1000;
        if (seconds != shown) {
            shown = seconds;
            progress->Progress(static_cast<std::int32_t>(100 * (now - start) / total),
                               "Waiting for the modem log: " + std::to_string(seconds) +
                                   (seconds == 1 ? " second." : " seconds."));
        }
        // Waiting in slices of at most one second lets the countdown move; the last slice is only
        // what remains of the total.
        const auto slice = static_cast<std::uint32_t>(std::min<std::uint64_t>(left, LogCountdownStepMs));
        if (comm.bRxUntilChar(LineOpen, slice)) return true;
        // While the stop flag is set, reads give up at once, so without this test the loop would
        // spin until the deadline.
        if (comm.ConnectionState().IsOverrideCancel()) return false;
    }
    return false;
}

}  // namespace

bool TModemCommunicator::bWaitRepeatedly(ICommunicator& comm, std::uint8_t byte, int times)
{
    // Each wait gets a whole time-out unit of its own, so six stars may take up to six units; the
    // first one missed ends the count.
    for (int i = 0; i < times; ++i)
        if (!comm.bWaitForCharInUnits(byte, 1)) return false;
    return true;
}

bool TModemCommunicator::bSendCommand(ICommunicator& comm, std::uint8_t letter)
{
    // The modems take "+++" as an escape only after this much silence.
    while (!comm.bIdleSinceTx(CommandGuardMs)) qvp::Clock().SleepMs(GuardPollMs);
    // Covers the escape and the letter on each way out. The caller's framing is back on return, so
    // anything sent after the letter has to set its own.
    TConnectionStateRestorer restorer(comm);
    comm.DisableOnesComplement();
    const std::uint8_t escape[3] = {'+', '+', '+'};
    if (!comm.bTxChars(escape, sizeof escape)) return false;
    return comm.bTxChar(letter);
}

bool TModemCommunicator::bSendStatusCommand(ICommunicator& comm) { return bSendCommand(comm, StatusLetter); }

// Reads a listing whose first '*' the caller has already taken; each line lies between an opening
// and a closing star. A time-out is not reported as an error: the lines counted so far are
// returned, and the caller decides whether they are enough. ERev1Modem may leave this loop, and
// both callers catch it.
int TModemCommunicator::iReadStatusLines(ICommunicator& comm)
{
    int lines = 0;
    for (;;) {
        // Zeroed anew for each line, so that nothing of a longer line before it can show up in a
        // shorter one.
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
    // The first of the two characters tells who answered: '*' opens a modem's listing, '>' is the
    // tool's own prompt.
    if (!comm.bRxUntilChar(std::string_view("*>"), reply, FirstReplyMs)) {
        MarkUpholeNoResponse();
        return false;
    }
    if (reply == ToolPrompt) {
        // The tool took the escape itself: no modem. Leave its value prompt.
        MarkUpholeUnsupported();
        // Follows the tool's prompt from the 'S' just sent to '=', then sends '!' and waits for
        // the closing ']'. The results are ignored, since the answer is "no modem" either way.
        comm.bWaitForCharInUnits('S', 2);
        comm.bRxUntilChar('=', BracketMs);
        comm.bTxChar('!');
        comm.bWaitForCharInUnits(']', 1);
        return false;
    }
    try {
        // A short listing also sets the flag, to false, so an earlier valid status does not
        // outlive a poor answer.
        const bool valid = iReadStatusLines(comm) > MinimumListingLines;
        Uphole.SetStatusValid(valid);
        return valid;
    } catch (const ERev1Modem&) {
        // Such a modem is judged by its stars instead of by parsed lines: six more must come, each
        // within one unit.
        if (!bWaitRepeatedly(comm, LineOpen, 6)) return false;
        Uphole.SetStatusValid(true);
        return true;
    }
}

bool TModemCommunicator::bReadDownholeStatus(ICommunicator& comm)
{
    // Depends on what is known of the uphole modem, so the uphole status has to be read first.
    // Four stars then stand for the downhole answer, and no line is parsed.
    if (Uphole.IsRev1()) return bWaitRepeatedly(comm, LineOpen, 4);
    TConnectionStateRestorer restorer(comm);
    comm.SetReadAscii();
    if (!comm.bWaitForCharInUnits(LineOpen, 1)) return false;
    try {
        const bool valid = iReadStatusLines(comm) > MinimumListingLines;
        SetDownholeStatusValid(valid);
        return valid;
    } catch (const ERev1Modem&) {
        // Here the rest of the answer is measured by three line ends, not by stars.
        return bWaitRepeatedly(comm, '\n', 3);
    }
}

bool TModemCommunicator::bReadStatus(ICommunicator& comm, TProgressView& progress)
{
    TModemCommunicator& modem = Modem(comm);
    // This one command brings both listings, uphole first. The two reads below must follow in that
    // order, with no other command or drain between them, or the downhole listing is lost.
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
    // Read before SetModem and put back after it, so the flag does not depend on what SetModem
    // does to it.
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
    // A '>' comes from the tool, so there is no modem to reset. Both '*' and '?' go on to the wait
    // for one more star.
    if (reply == ToolPrompt) return false;
    progress.Progress(50, "Modem sleeping.");
    if (!comm.bWaitForCharInUnits(LineOpen, 1)) {
        modem.MarkUpholeUnsupported();
        return false;
    }
    progress.Progress(60, "Waiting for modem to turn off.");
    // The wake-up must not go out before the modem has turned off. Together with the wait for
    // turning on, the fixed pauses take 7 seconds.
    qvp::Clock().SleepMs(ModemOffMs);
    progress.Progress(80, "Sending wakeup command.");
    if (!bSendCommand(comm, WakeLetter)) return false;
    progress.Progress(85, "Waiting for modem to turn on.");
    qvp::Clock().SleepMs(ModemOnMs);
    // The result is not used: a missing prompt does not fail the reset, as the status read below
    // decides.
    comm.bWaitForCharInUnits(ToolPrompt, 3);
    return bReadStatus(comm, progress);
}

// The same sleep and wake sequence as bResetModem, but without progress, without marking the modem
// state and without a status read. Instead of pausing a fixed time after the wake-up, it waits up
// to three units for a star and takes that as success.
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
    // Both parts are needed: the tool's prompt within one unit, then the closing ']' within a
    // second.
    return comm.bWaitForCharInUnits(ToolPrompt, 1) && comm.bRxUntilChar(']', BracketMs);
}

bool TModemCommunicator::bToolPowerOff(ICommunicator& comm) { return bSendCommand(comm, PowerOffLetter); }
bool TModemCommunicator::bToolPower26V(ICommunicator& comm) { return bSendCommand(comm, Power26VLetter); }
bool TModemCommunicator::bToolPower12V(ICommunicator& comm) { return bSendCommand(comm, Power12VLetter); }

// True means that the utility was started and the link is closed; the caller must not go on using
// it. On a missing file the link is not touched.
bool TModemCommunicator::bStartModemUtility(const std::string& folder, TActiveConnection& active)
{
    TLogFile& log = active.ConnectionState().SoftwareLog();
    const std::string path = (std::filesystem::path(folder) / UtilityFileName).string();
    std::error_code ec;
    // The error_code form returns false for a path that cannot be examined, where the other form
    // would throw.
    if (!std::filesystem::is_regular_file(path, ec)) {
        log.Error("Utility Not Found", __FILE__, __LINE__);
        return false;
    }
    std::vector<std::string> arguments;
    std::string commandLine = "\"" + path + "\"";
    ICommunicator& comm = active.GetCommunicator();
    if (comm.bIsSerial()) {
        // Taken while the link is still open. The quoted command line is only for the log; the
        // process gets its arguments as a separate list.
        arguments.push_back(comm.PortName());
        commandLine += " " + comm.PortName();
    }
    log.Info(commandLine, __FILE__, __LINE__);
    // The utility opens the device itself; the program takes the link back
    // when it closes, on the same line.
    active.ConnectionState().KeepTypeForReopening();
    // Closing has to come after the type is kept, as a closed link sets the type to disconnected,
    // and before the start, so that the utility finds the device free.
    active.bDisconnect();
    int error = 0;
    if (qvp::SpawnDetached(path, arguments, error)) return true;
    log.Error("Process Not Started: ", __FILE__, __LINE__);
    log.Error(std::to_string(static_cast<unsigned>(error)), __FILE__, __LINE__);
    // Nothing took the link over: the program keeps its own.
    active.bConnect();
    return false;
}

// The time applies to each of the two reads, so with 1000 ms the call may take about 2 seconds. On
// failure the caller's text is left as it was.
bool TModemCommunicator::ReadResponse(ICommunicator& comm, std::string& text, std::uint32_t ms)
{
    if (!comm.bRxUntilChar(LineOpen, ms)) return false;
    std::vector<std::uint8_t> buffer(ReplyBufferSize + 1, 0);
    if (!comm.bRxUntilChar(LineOpen, buffer.data(), buffer.size(), ms)) return false;
    text = Stored(buffer);
    return true;
}

bool TModemCommunicator::ReadResponse(ICommunicator& comm, std::string& text)
{
    return ReadResponse(comm, text, comm.TimeoutUnitMs());
}

// Besides the answer, this sets the shared connection type: modem after '*', direct after 'I' or
// silence. Only a command that could not be sent leaves the type unchanged.
bool TModemCommunicator::PingModem(TModemState& state, ICommunicator& comm, bool uphole)
{
    // A star left over from an earlier answer would otherwise pass for the answer to this ping.
    comm.bDrainRx();
    if (!bSendCommand(comm, uphole ? 'P' : 'p')) return false;
    std::uint8_t found = 0;
    if (!comm.bRxUntilAnyCharInUnits(std::string_view("*I", 2), found, 1)) {
        comm.ConnectionState().SetDirect();
        return false;
    }
    if (found == LineOpen) {
        comm.ConnectionState().SetModem();
        if (uphole)
            state.Uphole.SetStatusValid(true);
        else
            state.SetDownholeStatusValid(true);
        // Takes the closing star off the line so the next read does not meet it. Its absence
        // changes nothing, as the first star already proved the modem.
        comm.bWaitForCharInUnits(LineOpen, 1);
        return true;
    }
    // 'I': the modem is there but not live. Reported as no answer, so that
    // the caller does not call the modem active.
    if (uphole)
        state.Uphole.SetStatusValid(false);
    else
        state.SetDownholeStatusValid(false);
    comm.ConnectionState().SetDirect();
    comm.ConnectionState().SoftwareLog().Info("Ping Answered 'I': Modem Not Live", __FILE__, __LINE__);
    // Gives the rest of the answer 50 ms to arrive, so that the drain takes it too.
    qvp::Clock().SleepMs(AfterNotLiveMs);
    comm.bDrainRx();
    return false;
}

// Expects the line's opening '*' to have been read already, which WaitForLogStart does. The
// caller's offset is set only on success.
bool TModemCommunicator::ReadLogHeader(ICommunicator& comm, std::vector<std::string>& lines, std::int64_t& offsetSeconds)
{
    std::vector<std::uint8_t> buffer(LogLineBufferSize + 1, 0);
    if (!comm.bRxUntilCharInUnits(LineOpen, buffer.data(), buffer.size(), 1)) return false;
    const std::string line = Stored(buffer);
    // Listed before the counter is looked for, so the line is kept even when it holds no usable
    // time.
    lines.push_back("* " + Trimmed(line));
    const std::size_t key = line.find(ClockKey);
    if (key == std::string::npos) return false;
    // Every digit of the counter, however long the modem has been running.
    std::size_t end = key + std::strlen(ClockKey);
    const std::size_t begin = end;
    while (end < line.size() && line[end] >= '0' && line[end] <= '9') ++end;
    std::int64_t seconds = 0;
    if (!ParseInteger(line.substr(begin, end - begin), seconds)) return false;
    // The local time at which the modem's counter stood at zero. With 1000000 now and a counter of
    // 400 the offset is 999600, so an entry stamped 150 falls at 999750, 250 seconds ago.
    offsetSeconds = LocalNowSeconds() - seconds;
    return true;
}

std::string TModemCommunicator::FormatLogTime(const std::string& line, std::int64_t offsetSeconds)
{
    std::int64_t n = 0;
    // The stamp is looked for in the first six characters, and all of them but outer blanks must
    // be digits or a leading sign. Otherwise the time is empty and the line is listed without one.
    if (!ParseInteger(Trimmed(line.substr(0, 6)), n)) return {};
    const std::time_t when = static_cast<std::time_t>(n + offsetSeconds);
    std::tm parts{};
    // The offset already holds the local zone, so gmtime is used; localtime would add the zone
    // twice. 150 with an offset of 999600 gives "70/01/12 13:42:30".
    if (!gmtime_r(&when, &parts)) return {};
    char text[32];
    std::strftime(text, sizeof text, "%y/%m/%d %H:%M:%S", &parts);
    return text;
}

std::string TModemCommunicator::ModemLogText(const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    return text;
}

// False does not mean that no file was written: a log cut short is saved with the lines that came,
// and only a log read to its end marker gives true.
bool TModemCommunicator::SaveModemLog(ICommunicator& comm, const std::string& path, TProgressView* progress)
{
    std::vector<std::string> lines;
    const bool whole = ReadModemLog(comm, lines, progress);
    // Nothing arrived: no file, and a file chosen to be replaced stays as it was.
    if (lines.empty()) return false;
    const qvp::EReplaceFile written = qvp::ReplaceFile(path, ModemLogText(lines));
    if (written != qvp::EReplaceFile::Done) {
        // Copied at once, before building the message can change errno.
        const int reason = errno;
        comm.ConnectionState().SoftwareLog().Error(
            "Couldn't Save Modem Log: " + qvp::UnableToWriteText(path, written, reason), __FILE__, __LINE__);
        return false;
    }
    return whole;
}

// True only when the end marker was read. After a false return the list may still hold the lines
// received before the break, which SaveModemLog relies on.
bool TModemCommunicator::ReadModemLog(ICommunicator& comm, std::vector<std::string>& lines, TProgressView* progress)
{
    TLogFile& log = comm.ConnectionState().SoftwareLog();
    lines.clear();
    if (!bSendCommand(comm, LogLetter)) {
        log.Error("Couldn't Send Modem Command", __FILE__, __LINE__);
        return false;
    }
    if (!WaitForLogStart(comm, progress)) {
        log.Error("No Answer From Modem For Its Log", __FILE__, __LINE__);
        // A stop (or a pulled-out device) says so itself.
        if (progress && !comm.ConnectionState().IsOverrideCancel()) progress->Finish("No answer from the modem.");
        return false;
    }
    if (progress) progress->Marquee("Receiving modem log.");
    std::int64_t offset = 0;
    if (!ReadLogHeader(comm, lines, offset)) {
        log.Error("Couldn't Process Log Details Line", __FILE__, __LINE__);
        // A bad first line does not stop the log. Times then count from 1970 by the modem's
        // counter alone: 150 shows as "70/01/01 00:02:30".
        offset = 0;
    }
    std::vector<std::uint8_t> buffer(LogLineBufferSize + 1, 0);
    for (;;) {
        if (!comm.bWaitForCharInUnits(LineOpen, 1)) {
            log.Error("Log Ended Unexpectedly", __FILE__, __LINE__);
            return false;
        }
        // Stored reads up to the first zero byte, so what a longer line left behind must be
        // cleared.
        std::fill(buffer.begin(), buffer.end(), 0);
        const bool closed = comm.bRxUntilCharInUnits(LineOpen, buffer.data(), buffer.size(), 1);
        const std::string line = Trimmed(Stored(buffer));
        if (!closed) {
            // What arrived is kept, as for a log cut short between lines.
            if (!line.empty()) lines.push_back(LogListLine(line, offset));
            log.Error("No End Of Log Line", __FILE__, __LINE__);
            return false;
        }
        // Added before the marker is tested, so the end line itself is part of the list.
        lines.push_back(LogListLine(line, offset));
        if (line.find(LogEnd) != std::string::npos) {
            log.Info("End Of Modem Log", __FILE__, __LINE__);
            return true;
        }
    }
}

bool TModemCommunicator::SetAttenuation(ICommunicator& comm, const std::string& code, bool uphole)
{
    // Tested before anything is sent, so the modem is not left waiting for a code that does not
    // follow.
    if (code.empty()) return false;
    if (!bSendCommand(comm, uphole ? 'A' : 'a')) return false;
    // bSendCommand has already restored the caller's framing by now, so it is switched off again
    // for the code, which goes out straight after the letter.
    TConnectionStateRestorer restorer(comm);
    comm.DisableOnesComplement();
    return comm.bTxAnsiString(code.c_str());
}
