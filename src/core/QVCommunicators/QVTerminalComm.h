#pragma once
// The survey start on the tool's terminal: the byte that opens the start menu
// and the answer to each question of that menu. Free routines without state.
#include <cstdint>
#include <string>

class ICommunicator;
class TSettingsManager;

namespace QVTerminalComm {
inline constexpr std::uint8_t WirelineStartByte = 0x01;
inline constexpr std::uint8_t MemoryStartByte = 'U';
inline constexpr std::uint16_t NamePrompt = 1;
inline constexpr std::uint16_t MenuEndPrompt = 99;
inline constexpr std::uint16_t EchoUnits = 2;
}  // namespace QVTerminalComm

// The start byte as a terminal command: 0x01 (not '1') for wireline, 'U' for memory.
bool SendSurveyStartCommand(ICommunicator& communicator, bool wireline);

// Answers one question of the start menu from the settings: true when the
// value went out and its echo (counted, not compared) came back; false at the
// end of the menu (prompt 99), nothing sent. Throws EQVCommUnexpectedPrompt,
// EQVCommSendFailed or EQVCommMissingResponse; the framing modes are those of
// the call on every path.
bool AnswerSurveyPrompt(ICommunicator& communicator, TSettingsManager& settings);

// Why `name` may not be typed into the tool's name field ("Survey Name
// Refused: " and the reason), or "" when it may: it goes out raw, so it must
// be set and pass the survey-name check at the moment it is sent.
std::string SurveyNameRefusal(const std::string& name);
