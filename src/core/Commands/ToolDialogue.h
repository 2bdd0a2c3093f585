#pragma once
// The character dialogue with the tool: state prompts "?[ddd]", the ready
// prompt ">[000]", texts sent at an expected state with their echo, the
// access handshake, escape and reset to the ready prompt, and bringing the
// communicator's framing and the program's survey state in line with the
// tool's status. Free operations on the communicator; they never throw.
#include <cstdint>
#include <string>

class ICommunicator;
class TStatusPacket;
class TQVState;

namespace ToolDialogue {
inline constexpr std::uint16_t NoPrompt = 9999;   // no '?', no '[' or fewer than three characters
inline constexpr std::uint16_t BadPrompt = 8888;  // three characters that are not a number
inline constexpr std::uint16_t ReadyState = 0;
inline constexpr std::uint16_t AccessState = 300;
inline constexpr std::uint32_t PromptWaitMs = 3000;
inline constexpr std::uint32_t ProbeWaitMs = 5000;
inline constexpr std::uint32_t ResetPauseMs = 1000;
inline constexpr std::uint32_t SurveySwitchPauseMs = 10;
inline constexpr int EscapeTries = 4;
inline constexpr std::size_t ReadyPromptReadSize = 10;
inline constexpr int ModeStatusTries = 5;
}  // namespace ToolDialogue

std::uint16_t ReadStatePrompt(ICommunicator& communicator, bool expectQuestion);
bool IsAtState(ICommunicator& communicator, std::uint16_t state, bool expectQuestion);
// True only for "[000]" after '>'; any other answer is escaped with '!'.
bool CheckOkPrompt(ICommunicator& communicator);
bool EscapeAndCheckOkPrompt(ICommunicator& communicator);
// At the expected state the text goes out and at least one echo byte must
// come back; an access demand on the way is answered first. At any other
// state nothing is sent but the escape. With `plainText` the text alone goes
// out without the ones' complement (the tool reads a survey name raw); the
// handshake answer and the escape keep the framing the tool is in.
bool SendTextAtState(ICommunicator& communicator, std::uint16_t state, const std::string& text, bool expectQuestion,
                     bool plainText = false);
bool SendTextWithEcho(ICommunicator& communicator, const std::string& text);
// The handshake after "[300]": reads the two challenge numbers and sends the
// configured rule's answer. False (nothing sent, a log line) without a rule
// for them or when the challenge is not numeric.
bool AnswerToolChallenge(ICommunicator& communicator);
bool ProbeToolPrompt(ICommunicator& communicator);
bool EscapeToTerminal(ICommunicator& communicator);
bool ResetToolToTerminal(ICommunicator& communicator);
bool SyncCommunicatorModes(ICommunicator& communicator, const TStatusPacket& status);
// The communicator's prefixed-command and ones'-complement flags set to what
// the status reports; nothing is sent.
void AdoptToolModes(ICommunicator& communicator, const TStatusPacket& status);
// Switches tool and communicator to ones' complement on or off; true when
// the tool acknowledged. A switch that went out unacknowledged may have
// reached the tool, and the two sides would misread each other from then on:
// the tool's modes are then read from its status and adopted before anything
// else is sent, and the switch counts as made when the status reports the
// mode asked for.
bool SwitchToolOnesComplement(ICommunicator& communicator, bool on);
bool SyncSurveyStateWithTool(ICommunicator& communicator, const TStatusPacket& status, TQVState& state);
