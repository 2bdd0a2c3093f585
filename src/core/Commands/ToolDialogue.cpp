/*
 * Runs the prompt-and-answer exchange with the tool and keeps both sides on the same framing.
 * ReadStatePrompt turns "[ddd]" into a number, and SendTextAtState decides on it whether to send,
 * to answer the access challenge first or to escape. The escape and reset functions lead back to
 * the '>' prompt, while the mode functions set the communicator's flags from a status packet or
 * after a switch. Those flags are the shared state: they must match the tool before a byte goes
 * out, so functions that change them for one exchange hold a TConnectionStateRestorer.
 */
#include "core/Commands/ToolDialogue.h"

#include <array>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "core/Commands/ToolAccessRule.h"
#include "core/Connections/Communicator.h"
#include "core/Connections/ConnectionStateRestorer.h"
#include "core/Logging/LogManager.h"
#include "core/Packets/StatusPacket.h"
#include "core/ToolState/QVState.h"
#include "platform/Clock.h"

using namespace ToolDialogue;

namespace {

constexpr std::uint8_t Escape = '!';

TLogFile& Log()
{
    return TLogManager::Instance().SoftwareLog();
}

// Digits only, as the tool sends them; false for anything else.
bool ParseDigits(const std::uint8_t* text, std::size_t count, int& value)
{
    value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        // "045" builds up as 0, 4, 45. On a refusal `value` holds the digits read so far, so it
        // counts only after a true result.
        value = value * 10 + (text[i] - '0');
    }
    return count > 0;
}

// Masks the traces while a secret crosses the wire.
class TMaskedTraffic {
public:
    explicit TMaskedTraffic(ICommunicator& communicator) : Communicator(communicator)
    {
        Communicator.SetTrafficMasked(true);
    }
    // Masking is switched off outright, not put back to its earlier value, so two of these must
    // not overlap on one communicator.
    ~TMaskedTraffic() { Communicator.SetTrafficMasked(false); }
    TMaskedTraffic(const TMaskedTraffic&) = delete;
    TMaskedTraffic& operator=(const TMaskedTraffic&) = delete;

private:
    ICommunicator& Communicator;
};

// Reads back up to the byte count of the text within one unit.
bool ReadEcho(ICommunicator& communicator, std::size_t count)
{
    std::vector<std::uint8_t> echo(count + 1);
    // One byte back is enough: neither the length nor the content of the echo is compared with the
    // text.
    return communicator.iRxNumCharsInUnits(echo.data(), count, 1) > 0;
}

}  // namespace

std::uint16_t ReadStatePrompt(ICommunicator& communicator, bool expectQuestion)
{
    if (expectQuestion && !communicator.bWaitForCharInUnits('?', 1)) return NoPrompt;
    if (!communicator.bRxUntilChar('[', PromptWaitMs)) return NoPrompt;
    std::array<std::uint8_t, 4> digits{};
    if (communicator.iRxNumChars(digits.data(), 3, PromptWaitMs) < 3) return NoPrompt;
    int code = 0;
    // Three digits give at most 999, so BadPrompt and NoPrompt can't be mistaken for a state the
    // tool reported.
    if (!ParseDigits(digits.data(), 3, code)) return BadPrompt;
    // Takes the closing bracket off the line so that it doesn't stand before the next read. The
    // code is already known, so a missing one changes nothing.
    communicator.bRxUntilChar(']', PromptWaitMs);
    return static_cast<std::uint16_t>(code);
}

bool IsAtState(ICommunicator& communicator, std::uint16_t state, bool expectQuestion)
{
    return ReadStatePrompt(communicator, expectQuestion) == state;
}

bool CheckOkPrompt(ICommunicator& communicator)
{
    if (!communicator.bWaitForCharInUnits('>', 1)) return false;
    std::array<std::uint8_t, ReadyPromptReadSize> text{};
    if (!communicator.bRxUntilCharInUnits(']', text.data(), text.size(), 1)) return false;
    const std::string read(reinterpret_cast<const char*>(text.data()));
    const auto open = read.find('[');
    // The comparison starts at the first '[', so characters between '>' and the bracket don't
    // matter. "[045]" fails it and is escaped below, while the timeouts above return without
    // sending anything.
    if (open != std::string::npos && read.compare(open, 5, "[000]") == 0) return true;
    communicator.bTxChar(Escape);
    return false;
}

bool EscapeAndCheckOkPrompt(ICommunicator& communicator)
{
    communicator.bTxChar(Escape);
    return CheckOkPrompt(communicator);
}

bool SendTextAtState(ICommunicator& communicator, std::uint16_t state, const std::string& text, bool expectQuestion,
                     bool plainText)
{
    std::uint16_t code = ReadStatePrompt(communicator, expectQuestion);
    if (code == AccessState) {
        // Without an answer the tool would keep waiting for one: leave at once.
        if (AnswerToolChallenge(communicator)) code = ReadStatePrompt(communicator, true);
    }
    if (code == state) {
        // Taken before the framing changes and released only after ReadEcho has returned, so the
        // echo is read under the same framing the text was sent in.
        TConnectionStateRestorer restore(communicator);
        if (plainText) communicator.DisableOnesComplement();
        communicator.bTxString(text);
        return ReadEcho(communicator, text.size());
    }
    // Also reached when no prompt or an unreadable one came. The two waits use up the tool's
    // answer to the escape, and their results don't matter since the text was not sent.
    communicator.bTxChar(Escape);
    communicator.bWaitForCharInUnits('>', 1);
    communicator.bWaitForCharInUnits(']', 1);
    return false;
}

bool SendTextWithEcho(ICommunicator& communicator, const std::string& text)
{
    if (!communicator.bTxString(text)) return false;
    return ReadEcho(communicator, text.size());
}

bool AnswerToolChallenge(ICommunicator& communicator)
{
    std::array<std::uint8_t, 4> field{};
    int first = 0, second = 0;
    // The single-character reads step over what surrounds the numbers: "x12x3x" gives first 12 and
    // second 3. Each following read overwrites the skipped character.
    communicator.iRxNumChars(field.data(), 1, PromptWaitMs);
    if (communicator.iRxNumChars(field.data(), 2, PromptWaitMs) < 2 || !ParseDigits(field.data(), 2, first)) {
        Log().Error("Access Challenge Not Numeric", __FILE__, __LINE__);
        return false;
    }
    communicator.iRxNumChars(field.data(), 1, PromptWaitMs);
    if (communicator.iRxNumChars(field.data(), 1, PromptWaitMs) < 1 || !ParseDigits(field.data(), 1, second)) {
        Log().Error("Access Challenge Not Numeric", __FILE__, __LINE__);
        return false;
    }
    communicator.iRxNumChars(field.data(), 1, PromptWaitMs);

    TToolAccessRule& rule = TToolAccessRule::Instance();
    if (!rule.IsConfigured()) {
        Log().Error("Access Rule Not Configured: Tool Access Refused", __FILE__, __LINE__);
        return false;
    }
    const auto answer = rule.Answer(first, second);
    if (!answer) {
        Log().Error("Access Rule Has No Answer For The Challenge", __FILE__, __LINE__);
        return false;
    }
    TMaskedTraffic masked(communicator);
    // Padded to three digits, so 7 goes out as "007" and a carriage return: four bytes, the count
    // read back below. `masked` lives until the return and covers that echo too.
    communicator.bTxString(fmt::format("{:03}\r", *answer));
    std::array<std::uint8_t, 5> echo{};
    communicator.iRxNumCharsInUnits(echo.data(), 4, 1);
    // True doesn't mean that the tool accepted the answer; SendTextAtState learns that from the
    // next prompt.
    return true;
}

bool ProbeToolPrompt(ICommunicator& communicator)
{
    TConnectionStateRestorer restore(communicator);
    communicator.EnableOnesComplement();
    communicator.bTxChar('\r');
    return communicator.bRxUntilChar('>', ProbeWaitMs);
}

bool EscapeToTerminal(ICommunicator& communicator)
{
    TConnectionStateRestorer restore(communicator);
    communicator.EnableOnesComplement();
    communicator.SetReadAscii();
    for (int i = 0; i < EscapeTries; ++i) {
        communicator.bTxCommand(Escape, ControlByte);
        // Success returns right after '>', leaving the rest of the prompt unread. With no reply at
        // all, four tries of 2 + 1 units make 12 units of waiting before false.
        if (communicator.bWaitForCharInUnits('>', 2)) return true;
        communicator.bWaitForCharInUnits(']', 1);
    }
    return false;
}

bool ResetToolToTerminal(ICommunicator& communicator)
{
    communicator.SetReadAscii();
    // The result is ignored on purpose: the reset command is sent either way, and CheckOkPrompt
    // decides.
    EscapeToTerminal(communicator);
    communicator.bDrainRx();
    qvp::Clock().SleepMs(ResetPauseMs);
    // The second drain removes what arrived during the pause, so that an old '>' isn't taken for
    // the answer to the reset.
    communicator.bDrainRx();
    communicator.bTxCommand('r', TerminalCommand);
    if (!CheckOkPrompt(communicator)) return false;
    communicator.bDrainRx();
    return true;
}

namespace {

void SwitchOn(ICommunicator& communicator, std::uint8_t control, bool terminal)
{
    communicator.bTxCommand(control, ControlByte);
    // At the terminal the prompt's ']' marks the end of the reply; otherwise a fixed pause stands
    // in for it.
    if (terminal) communicator.bWaitForCharInUnits(']', 1);
    else qvp::Clock().SleepMs(SurveySwitchPauseMs);
}

}  // namespace

void AdoptToolModes(ICommunicator& communicator, const TStatusPacket& status)
{
    communicator.Modes().SetPrefixed(status.IsPrefixedMode());
    communicator.Modes().SetOnesComplement(status.IsOnesComplementMode());
}

bool SyncCommunicatorModes(ICommunicator& communicator, const TStatusPacket& status)
{
    const bool terminal = status.IsTerminalMode();
    // Adopted first so that the switch bytes below go out in the framing the tool is using now.
    // Each flag is raised only after its own switch byte has been sent.
    AdoptToolModes(communicator, status);
    if (!status.IsOnesComplementMode()) {
        SwitchOn(communicator, ICommunicator::OnesComplementOnByte, terminal);
        communicator.EnableOnesComplement();
    }
    if (!status.IsPrefixedMode()) {
        SwitchOn(communicator, ICommunicator::PrefixedOnByte, terminal);
        communicator.EnablePrefixedCommands();
    }
    return true;
}

bool SyncSurveyStateWithTool(ICommunicator& communicator, const TStatusPacket& status, TQVState& state)
{
    TConnectionStateRestorer restore(communicator);
    communicator.EnableOnesComplement();
    const bool terminal = status.IsTerminalMode();
    // Two mismatches are settled: a tool away from the terminal with no survey in the program is
    // escaped, and a tool at the terminal ends the program's survey. They need opposite values of
    // `terminal`, so at most one runs per call.
    if (!terminal && !state.IsInSurvey()) {
        communicator.bTxCommand(Escape, ControlByte);
        communicator.bWaitForCharInUnits('>', 1);
        communicator.bWaitForCharInUnits(']', 1);
    }
    if (terminal && state.IsInSurvey()) state.EndSurvey();
    return true;
}

namespace {

const char* OnOff(bool on) { return on ? "On" : "Off"; }

// The tool's ones'-complement mode as its status reports it, adopted with
// the prefixed mode; none without a status, and the flags stay as they are:
// a guess could be as wrong.
std::optional<bool> RelearnToolModes(ICommunicator& communicator)
{
    // An acknowledgement that came late would otherwise stand before the status.
    communicator.bDrainRx();
    TStatusPacket status(Log());
    if (!status.Request(communicator, ModeStatusTries)) {
        Log().Error("Framing Modes Not Re-learned: No Status From Tool", __FILE__, __LINE__);
        return std::nullopt;
    }
    AdoptToolModes(communicator, status);
    Log().Warn(fmt::format("Framing Modes Re-learned From Tool Status: Prefixed {}, One's Complement {}",
                           OnOff(status.IsPrefixedMode()), OnOff(status.IsOnesComplementMode())),
               __FILE__, __LINE__);
    return status.IsOnesComplementMode();
}

}  // namespace

bool SwitchToolOnesComplement(ICommunicator& communicator, bool on)
{
    const auto outcome = communicator.SwitchOnesComplement(on);
    if (outcome != ICommunicator::TSwitchOutcome::Unacknowledged)
        return outcome == ICommunicator::TSwitchOutcome::Switched;
    Log().Error(fmt::format("One's Complement Switch {} Not Acknowledged", OnOff(on)), __FILE__, __LINE__);
    // Only the acknowledgement may have been lost: the tool's status tells
    // whether the switch itself took effect.
    return RelearnToolModes(communicator) == on;
}
