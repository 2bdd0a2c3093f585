// Fuzz target: the tool dialogue's text readers, run through the
// communicator over an in-memory link. The first byte picks the exchange and
// the framing modes, the rest is what the tool sends. Whatever the tool
// says, every exchange ends (a silent tool costs only manual-clock time),
// its answers stay within their buffers, and a state prompt reads as a code
// of three digits or one of the two failure codes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "core/Commands/QV2DException.h"
#include "core/Commands/TerminalCommands.h"
#include "core/Commands/ToolAccessRule.h"
#include "core/Commands/ToolDialogue.h"
#include "core/Connections/ConnectionState.h"
#include "core/Logging/LogFile.h"
#include "core/Logging/LogManager.h"
#include "platform/Clock.h"
#include "tests/core/Packets/ScriptedTool.h"
#include "tests/fuzz/FuzzFolder.h"

namespace {

std::string toolLogPath;

void CheckLines(const std::vector<std::string>& lines, std::size_t bufferSize, std::size_t inputSize)
{
    std::size_t total = 0;
    for (const std::string& line : lines) {
        if (line.size() >= bufferSize)
            std::abort();
        total += line.size();
    }
    if (total > inputSize)
        std::abort();
}

void CheckPrompt(std::uint16_t code)
{
    if (code > 999 && code != ToolDialogue::NoPrompt && code != ToolDialogue::BadPrompt)
        std::abort();
}

void Run(TScriptedTool& tool, unsigned op, std::size_t inputSize)
{
    using namespace TerminalCommands;
    std::vector<std::string> lines;
    std::string text;
    switch (op) {
    case 0:
        CheckPrompt(ReadStatePrompt(tool, false));
        break;
    case 1:
        CheckPrompt(ReadStatePrompt(tool, true));
        break;
    case 2:
        (void)CheckOkPrompt(tool);
        break;
    case 3:  // an access demand on the way is answered by the rule
        (void)SendTextAtState(tool, 902, "Y", true);
        break;
    case 4:
        (void)SendTextWithEcho(tool, "F123");
        break;
    case 5:  // the time echo
        (void)SetToolTime(tool);
        break;
    case 6:  // the calibration answer capture
        if (ReadCalibration(tool, text) && text.size() >= CalibrationBufferSize)
            std::abort();
        break;
    case 7:
        (void)DumpSurveyData(tool, "WELL-7", lines);
        CheckLines(lines, LineBufferSize, inputSize);
        break;
    case 8:
        (void)QueryStoredStation(tool, "0000123456", lines);
        CheckLines(lines, QueryLineBufferSize, inputSize);
        break;
    case 9:
        (void)IsSurveyOnTool(tool, "WELL-7");
        break;
    case 10:
        (void)ReadToolLog(tool, toolLogPath);
        break;
    case 11:
        (void)AnswerToolChallenge(tool);
        break;
    case 12:
        (void)EscapeToTerminal(tool);
        break;
    default:
        (void)ReadLinesUntilEmpty(tool, lines);
        (void)ReadLines(tool, lines, 3);
        CheckLines(lines, LineBufferSize, inputSize);
        break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Nothing drains the log queues here; keep them from growing.
    TLogManager::Instance().SoftwareLog().SetLevel(LogError);
    TToolAccessRule::Instance().SetTable({{{12, 5}, 345}, {{47, 3}, 7}});
    const std::string folder = MakeFuzzFolder();
    toolLogPath = folder + "/ToolLog.txt";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    static qvp::TManualClock clock;
    static qvp::TClockOverride use(clock);
    const unsigned choice = data[0];
    // Logs that are never opened; made per input so their queues go with it.
    TLogFile software, communication;
    TConnectionState state(software, communication);
    state.SetDirect();
    TScriptedTool tool(communication, state, 1000);
    if (choice & 0x10)
        tool.EnableOnesComplement();
    else
        tool.DisableOnesComplement();
    if (choice & 0x20)
        tool.SetReadAscii();
    else
        tool.SetReadBinary();
    tool.Send(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    try {
        Run(tool, choice & 0x0F, size);
    } catch (const EQVCommException& e) {
        if (std::string(e.what()).empty())
            std::abort();
    }
    return 0;
}
