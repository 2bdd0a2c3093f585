#pragma once
// The commands the tool takes at its ready prompt: clock, flags and memory,
// calibration, stored surveys, tool log and the motor-controller loader,
// with the line readers their multi-line answers need. The calibration,
// dump and query commands throw the EQVComm errors (Commands/QV2DException.h);
// the others answer false after a log line.
#include <cstdint>
#include <string>
#include <vector>

class ICommunicator;

namespace TerminalCommands {
inline constexpr std::size_t LineBufferSize = 3000;
inline constexpr std::size_t QueryLineBufferSize = 500;
inline constexpr std::size_t CalibrationBufferSize = 10000;
inline constexpr std::uint16_t CalibrationWaitUnits = 55;
inline constexpr std::uint32_t SurveyNameEndWaitMs = 25000;
inline constexpr std::size_t TimeTextLength = 17;
inline constexpr const char* SurveyCheckWindow = "0040";
}  // namespace TerminalCommands

// "%y/%m/%d %H:%M:%S" of a UTC time.
std::string ToolTimeText(std::int64_t secondsSince1970);

// True only when the tool showed back the time it was sent and then "[000]".
bool SetToolTime(ICommunicator& communicator);
bool SetToolTimeWithRetries(ICommunicator& communicator, int tries);
bool SendClearMenuItem(ICommunicator& communicator, char letter);
bool ClearToolFlags(ICommunicator& communicator);
bool ClearToolMemory(ICommunicator& communicator);
// The tool's calibration text, ending with '>'.
bool ReadCalibration(ICommunicator& communicator, std::string& response);
// Sends the first `count` bytes of `data` (refused, false, when it holds fewer).
bool SendCalibration(ICommunicator& communicator, const std::vector<std::uint8_t>& data, std::size_t count);
bool DumpSurveyData(ICommunicator& communicator, const std::string& surveyName, std::vector<std::string>& lines);
bool OpenSurveyQuery(ICommunicator& communicator, const std::string& surveyName, const std::string& preWindow,
                     const std::string& postWindow);
bool QueryStoredStation(ICommunicator& communicator, const std::string& query, std::vector<std::string>& lines);
bool IsSurveyOnTool(ICommunicator& communicator, const std::string& surveyName);
// The tool log as text, each line ending CR LF; false when no complete log came.
bool ReadToolLogText(ICommunicator& communicator, std::string& text);
// The same written to a file, through the replacing write (a survey's file is refused).
bool ReadToolLog(ICommunicator& communicator, const std::string& filePath);
// Always false: after the handshake the loader is left with "!", since no
// transfer protocol for the program is defined.
bool SendMotorControllerProgram(ICommunicator& communicator, const std::vector<std::string>& programLines);

bool ReadLinesUntilEmpty(ICommunicator& communicator, std::vector<std::string>& lines);
bool ReadLines(ICommunicator& communicator, std::vector<std::string>& lines, int count);
bool ReadLinesUntilChar(ICommunicator& communicator, std::vector<std::string>& lines, char character);
