/*
 * Carries out the dialogues at the tool's terminal prompt: setting the clock, clearing flags and
 * memory, moving calibrations, querying surveys and fetching the log. A dialogue sends a command
 * character, answers the tool's prompts with SendTextAtState, reads up to a marker or line end and
 * then takes the closing prompt, so that leftovers are not read as the next answer. Some failures
 * come back as false, while the calibration and survey dialogues also throw EQVCommException
 * types, so their callers must handle both. The line readers append to the caller's vector and
 * never clear it.
 */
#include "core/Commands/TerminalCommands.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "core/Commands/QV2DException.h"
#include "core/Commands/ToolDialogue.h"
#include "core/Connections/Communicator.h"
#include "core/Logging/LogManager.h"
#include "platform/Clock.h"
#include "platform/ReplaceFile.h"

using namespace TerminalCommands;

namespace {

constexpr std::uint8_t CtrlC = 0x03;
constexpr std::uint8_t CtrlL = 0x0C;
constexpr std::uint8_t CtrlV = 0x16;

TLogFile& TerminalLog()
{
    return TLogManager::Instance().SoftwareLog();
}

std::int64_t UtcNow()
{
    return qvp::UnixNow();
}

// The unsigned parameter matters: as a signed char, a byte from 0x80 up would be negative and
// count as a control character.
bool IsTrimmed(unsigned char c)
{
    return c <= 0x20 || c == 0x7F;
}

std::string Trim(const std::string& text)
{
    std::size_t begin = 0, end = text.size();
    while (begin < end && IsTrimmed(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && IsTrimmed(static_cast<unsigned char>(text[end - 1]))) --end;
    return text.substr(begin, end - begin);
}

// One line up to and including LF within one unit.
bool ReadLine(ICommunicator& communicator, std::size_t bufferSize, std::string& line)
{
    // The buffer starts zeroed and the line is taken as a C string, so a NUL inside the received
    // bytes ends it early.
    std::vector<std::uint8_t> buffer(bufferSize);
    const bool ok = communicator.bRxUntilCharInUnits('\n', buffer.data(), buffer.size(), 1);
    line = reinterpret_cast<const char*>(buffer.data());
    return ok;
}

bool ReadTrimmedLine(ICommunicator& communicator, std::string& line)
{
    if (!ReadLine(communicator, LineBufferSize, line)) return false;
    // Trimming removes CR and LF, so a bare line end becomes the empty string that
    // ReadLinesUntilEmpty looks for.
    line = Trim(line);
    return true;
}

}  // namespace

std::string ToolTimeText(std::int64_t secondsSince1970)
{
    const std::time_t t = static_cast<std::time_t>(secondsSince1970);
    std::tm utc{};
    gmtime_r(&t, &utc);
    std::array<char, 32> text{};
    // The result is UTC with a two-digit year and always 17 characters: 0 gives "70/01/01
    // 00:00:00".
    std::strftime(text.data(), text.size(), "%y/%m/%d %H:%M:%S", &utc);
    return text.data();
}

bool SetToolTime(ICommunicator& communicator)
{
    // The clock is read once, so the echo is compared with the very text that was sent and not
    // with a later second.
    const std::string pcTime = ToolTimeText(UtcNow());
    communicator.bTxCommand('s', TerminalCommand);
    SendTextAtState(communicator, 901, pcTime, true);

    std::array<std::uint8_t, 2> dot{};
    if (communicator.iRxNumCharsInUnits(dot.data(), 1, 1) < 1) {
        TerminalLog().Error("No Time Echoed From Tool", __FILE__, __LINE__);
        return false;
    }
    if (dot[0] != '.') {
        TerminalLog().Error("Time Could Not Be Set", __FILE__, __LINE__);
        std::array<std::uint8_t, 50> rest{};
        communicator.iRxInput(rest.data(), rest.size());
        return false;
    }
    // Must hold pcTime.size() bytes, so a change to the format in ToolTimeText has to be matched
    // in TimeTextLength.
    std::array<std::uint8_t, TimeTextLength + 1> echoed{};
    if (communicator.iRxNumCharsInUnits(echoed.data(), pcTime.size(), 1) < pcTime.size()) {
        TerminalLog().Error("Could Not Get Verify Time", __FILE__, __LINE__);
        return false;
    }
    const std::string toolTime(reinterpret_cast<const char*>(echoed.data()), pcTime.size());
    const bool same = toolTime == pcTime;
    if (same) TerminalLog().Info("Time Set: " + pcTime, __FILE__, __LINE__);
    else TerminalLog().Error("Returned Time Is Not Equal. Tool: " + toolTime + " - PC: " + pcTime, __FILE__, __LINE__);
    // The ready prompt is taken either way; a tool on another time is not set.
    const bool ready = CheckOkPrompt(communicator);
    return same && ready;
}

bool SetToolTimeWithRetries(ICommunicator& communicator, int tries)
{
    // Each try reads the clock again, so a late success still sets the current time.
    for (int i = 0; i < tries; ++i)
        if (SetToolTime(communicator)) return true;
    return false;
}

bool SendClearMenuItem(ICommunicator& communicator, char letter)
{
    communicator.bTxCommand(CtrlC, TerminalCommand);
    if (!SendTextAtState(communicator, 902, std::string(1, letter), true)) return false;
    return CheckOkPrompt(communicator);
}

bool ClearToolFlags(ICommunicator& communicator)
{
    // Each letter opens the menu anew. A failure ends the loop, but the letters already confirmed
    // have been carried out.
    for (char letter : {'M', 'D', 'F', 'R'})
        if (!SendClearMenuItem(communicator, letter)) return false;
    return true;
}

bool ClearToolMemory(ICommunicator& communicator)
{
    return SendClearMenuItem(communicator, 'Y');
}

bool ReadCalibration(ICommunicator& communicator, std::string& response)
{
    response.clear();
    // Draining first keeps an old 'N' or '>' from being mistaken for part of this answer.
    communicator.bDrainRx();
    if (!communicator.bTxCommand('N', TerminalCommand))
        throw EQVCommSendFailed("Could not send calibration command.");
    // Taking the echoed 'N' here keeps it out of the response, which starts right after it.
    if (!communicator.bWaitForCharInUnits('N', CalibrationWaitUnits))
        throw EQVCommNoResponse("No response for calibration command.");
    std::vector<std::uint8_t> buffer(CalibrationBufferSize);
    if (!communicator.bRxUntilCharInUnits('>', buffer.data(), buffer.size(), CalibrationWaitUnits))
        throw EQVCommMissingResponse("Incomplete response from calibration command.");
    // The result is ignored: the answer is already complete at '>', and a missing ']' should not
    // discard it.
    communicator.bWaitForCharInUnits(']', 1);
    response = reinterpret_cast<const char*>(buffer.data());
    return true;
}

bool SendCalibration(ICommunicator& communicator, const std::vector<std::uint8_t>& data, std::size_t count)
{
    // Checked before anything is sent, so a refusal leaves the tool and its mode untouched.
    if (count > data.size()) {
        TerminalLog().Error("Calibration Data Shorter Than Its Count", __FILE__, __LINE__);
        return false;
    }
    // The calibration bytes go out with ones' complement switched off, so from here on each way
    // out has to switch it back on.
    if (!SwitchToolOnesComplement(communicator, false))
        throw EQVCommModeSwitchFailed("Could not switch to one's complement mode");
    try {
        communicator.bTxCommand(CtrlV, TerminalCommand);
        if (!communicator.bWaitForCharInUnits('?', 1)) throw EQVCommNoResponse("No response to send cal command.");
        communicator.bTxChar('Y');
        if (!communicator.bWaitForCharInUnits('Y', 1)) throw EQVCommNoResponse("No response to confirmation");
    } catch (const EQVCommException&) {
        // Both sides back to ones' complement, so the next command is understood.
        communicator.bTxChar('!');
        CheckOkPrompt(communicator);
        if (!SwitchToolOnesComplement(communicator, true))
            TerminalLog().Error("One's Complement Mode Not Restored", __FILE__, __LINE__);
        // Rethrown only after the mode has been dealt with, so the caller sees the original error
        // even when restoring failed.
        throw;
    }
    for (std::size_t i = 0; i < count; ++i) communicator.bTxChar(data[i]);
    // Neither this prompt nor the switch back changes the result; a failed switch shows up only in
    // the log.
    CheckOkPrompt(communicator);
    if (!SwitchToolOnesComplement(communicator, true))
        TerminalLog().Error("One's Complement Mode Not Restored", __FILE__, __LINE__);
    return true;
}

bool DumpSurveyData(ICommunicator& communicator, const std::string& surveyName, std::vector<std::string>& lines)
{
    if (!communicator.bTxCommand('V', TerminalCommand)) throw EQVCommSendFailed("Could Not Send 'V' Command");
    if (!SendTextAtState(communicator, 202, surveyName, true, true))
        throw EQVCommNoResponse("No Response For 'V' Command");
    // The line holding '!' is kept as the last entry of lines. On false, the lines read so far
    // stay there too.
    if (!ReadLinesUntilChar(communicator, lines, '!')) return false;
    CheckOkPrompt(communicator);
    return true;
}

bool OpenSurveyQuery(ICommunicator& communicator, const std::string& surveyName, const std::string& preWindow,
                     const std::string& postWindow)
{
    communicator.bDrainRx();
    communicator.bTxCommand('Q', TerminalCommand);
    // The prompts are answered in the order pre-window, post-window, survey name; a prompt that
    // does not come throws, with its own message.
    if (!SendTextAtState(communicator, 203, preWindow, true)) throw EQVCommNoResponse("No Pre-Window Prompt");
    if (!SendTextAtState(communicator, 205, postWindow, true)) throw EQVCommNoResponse("No Post-Window Prompt");
    if (!SendTextAtState(communicator, 202, surveyName, true, true)) throw EQVCommNoResponse("No Survey Name Prompt");
    // The '.' closes the echoed name. Reading past it first keeps a '>' or '$' inside the name
    // from deciding the result below.
    if (!communicator.bRxUntilChar('.', SurveyNameEndWaitMs))
        throw EQVCommMissingResponse("No End Of Echoed Survey Name");
    std::uint8_t found = 0;
    // Whichever of the two comes first decides: '$' means that the tool takes queries for this
    // survey, '>' that it went back to its prompt.
    if (!communicator.bRxUntilChar(">$", found, SurveyNameEndWaitMs))
        throw EQVCommNoResponse("No Response After Echoed Survey Name");
    return found == '$';
}

bool QueryStoredStation(ICommunicator& communicator, const std::string& query, std::vector<std::string>& lines)
{
    if (!communicator.bWaitForCharInUnits('$', 1)) return false;
    if (!SendTextAtState(communicator, 204, query, false)) return false;
    std::string line;
    // The loop also ends when a read fails, and the result is still true. Callers tell a complete
    // answer by its last line, which then starts with '!' or '>'.
    while (ReadLine(communicator, QueryLineBufferSize, line)) {
        lines.push_back(line);
        if (!line.empty() && (line[0] == '!' || line[0] == '>')) break;
    }
    return true;
}

bool IsSurveyOnTool(ICommunicator& communicator, const std::string& surveyName)
{
    if (!OpenSurveyQuery(communicator, surveyName, SurveyCheckWindow, SurveyCheckWindow)) {
        // OpenSurveyQuery has already taken the '>', so only the ']' of the prompt is left to
        // read.
        communicator.bWaitForCharInUnits(']', 1);
        return false;
    }
    // The query must be left before the next command: '!' goes out as the answer to the query
    // prompt, or as a bare character if that step fails.
    if (!SendTextAtState(communicator, 204, "!", false)) communicator.bTxChar('!');
    CheckOkPrompt(communicator);
    return true;
}

bool ReadToolLogText(ICommunicator& communicator, std::string& text)
{
    text.clear();
    if (!communicator.bTxCommand(CtrlL, TerminalCommand)) return false;
    if (!SendTextAtState(communicator, 906, "R", true)) return false;
    communicator.bWaitForCharInUnits('\n', 1);
    std::vector<std::string> log, block;
    // The log comes as two parts, each with two heading lines and then entries up to an empty
    // line. Headings keep their place and only the entries are reversed: a, b, empty becomes b, a.
    for (int i = 0; i < 2; ++i) {
        if (!ReadLines(communicator, log, 2)) return false;
        // On success the block ends with the empty line, so it has at least one element and
        // starting at rbegin() + 1 is valid and skips that line.
        if (!ReadLinesUntilEmpty(communicator, block)) return false;
        // The tool lists the newest entry last; the file starts with it.
        for (auto it = block.rbegin() + 1; it != block.rend(); ++it) log.push_back(*it);
        // ReadLinesUntilEmpty appends, so without this the second part would repeat the entries of
        // the first.
        block.clear();
    }
    communicator.bWaitForCharInUnits(']', 1);
    // The text is filled only once both parts are in, so a failed read leaves it empty.
    for (const std::string& line : log) text += line + "\r\n";
    return true;
}

bool ReadToolLog(ICommunicator& communicator, const std::string& filePath)
{
    std::string text;
    if (!ReadToolLogText(communicator, text)) return false;
    const qvp::EReplaceFile written = qvp::ReplaceFile(filePath, text);
    if (written != qvp::EReplaceFile::Done) {
        // errno is copied at once, because the calls that build the message may change it.
        const int reason = errno;
        const std::string why = written == qvp::EReplaceFile::SurveyFile ? "a survey is being written into it"
                                : reason != 0                            ? std::strerror(reason)
                                                                         : "not written";
        TerminalLog().Error("Tool Log Not Saved: " + filePath + ": " + why, __FILE__, __LINE__);
        return false;
    }
    return true;
}

bool SendMotorControllerProgram(ICommunicator& communicator, const std::vector<std::string>& programLines)
{
    (void)programLines;
    communicator.bTxCommand('J', TerminalCommand);
    if (!AnswerToolChallenge(communicator)) return false;
    communicator.bTxString("!");
    return false;
}

// False means that a read failed before an empty line came; the lines received until then remain
// in the vector. On true, the empty line is the last element.
bool ReadLinesUntilEmpty(ICommunicator& communicator, std::vector<std::string>& lines)
{
    std::string line;
    while (ReadTrimmedLine(communicator, line)) {
        lines.push_back(line);
        if (line.empty()) return true;
    }
    return false;
}

bool ReadLines(ICommunicator& communicator, std::vector<std::string>& lines, int count)
{
    std::string line;
    // A count of 0 reads nothing and succeeds.
    for (int i = 0; i < count; ++i) {
        if (!ReadTrimmedLine(communicator, line)) return false;
        lines.push_back(line);
    }
    return true;
}

bool ReadLinesUntilChar(ICommunicator& communicator, std::vector<std::string>& lines, char character)
{
    std::string line;
    while (ReadTrimmedLine(communicator, line)) {
        lines.push_back(line);
        // The character may stand anywhere in the line, so text that happens to contain it ends
        // the reading as well.
        if (line.find(character) != std::string::npos) return true;
    }
    return false;
}
