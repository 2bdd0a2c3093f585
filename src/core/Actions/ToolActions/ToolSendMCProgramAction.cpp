/*
 * Lets the operator pick a motor controller program, splits it into lines, appends a checksum to
 * each and uploads them. SendProgram runs these steps in order and stops with a finish line at the
 * first that fails, so nothing is sent from a file that was not read whole. ReadProgramLines and
 * LineWithCrc do not touch the tool and can be used on their own.
 */
#include "core/Actions/ToolActions/ToolSendMCProgramAction.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "core/Commands/TerminalCommands.h"
#include "core/Logging/LogFile.h"
#include "core/Tool/QVTool.h"
#include "core/ViewFramework/ProgressView.h"
#include "core/ViewFramework/UserResponse.h"
#include "core/common/PacketCrc.h"

TToolSendMCProgramAction::TToolSendMCProgramAction(ICommunicator* communicator, TProgressView* progressView,
                                                   TQVTool* tool)
    : ICommAction(communicator, progressView, tool)
{
}

TToolSendMCProgramAction::TToolSendMCProgramAction(const TToolSendMCProgramAction& other) = default;

TToolSendMCProgramAction::~TToolSendMCProgramAction() = default;

ICommAction* TToolSendMCProgramAction::Clone() const { return new TToolSendMCProgramAction(*this); }

bool TToolSendMCProgramAction::CanExecute(TQVTool* tool, TProgressView* progressView)
{
    if (!tool || !!tool->IsIdle()) return true;
    if (progressView) progressView->Finish("Can only update MC Program when in terminal mode.");
    return false;
}

bool TToolSendMCProgramAction::Execute()
{
    if (!Communicator() || !ProgressView()) return false;
    return SendProgram(*Communicator(), *ProgressView(), SoftwareLog());
}

bool TToolSendMCProgramAction::SendProgram(ICommunicator& communicator, TProgressView& progressView, TLogFile& log)
{
    TUserResponse response;
    if (!response.AskOpenFile("Select the .mce motor controller program file.", "MCE (*.mce) | *.mce")) {
        progressView.Finish("No motor controller program selected.");
        log.Info("MC Load Cancelled", LogSource, __LINE__);
        return false;
    }
    std::vector<std::string> lines;
    std::string error;
    if (!ReadProgramLines(response.FileName, lines, error)) {
        log.Error("MC Program Not Read: " + error, LogSource, __LINE__);
        progressView.Finish("Could not read motor controller program.");
        return false;
    }
    // An empty file is read successfully but yields no lines, so it is told apart from a read
    // error here.
    if (lines.empty()) {
        log.Info("No Commands To Send", LogSource, __LINE__);
        progressView.Finish("No program to send.");
        return false;
    }
    // Done for all lines before the upload starts; blank lines are kept and get a checksum too.
    for (std::string& line : lines) line = LineWithCrc(line);
    progressView.Finish("Getting tool ready.");
    const bool sent = SendMotorControllerProgram(communicator, lines);
    progressView.Finish(sent ? "Motor controller program sent." : "Could not send motor controller program.");
    return sent;
}

bool TToolSendMCProgramAction::ReadProgramLines(const std::string& path, std::vector<std::string>& lines,
                                                std::string& error)
{
    std::error_code ec;
    // The error-code overload makes a missing path return false instead of throwing. The test
    // comes before the opening, which could block on a FIFO.
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = path + " is not a regular file";
        return false;
    }
    // Binary mode keeps the line ends as stored, so the splitting below sees the file's real
    // bytes.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = path + " cannot be opened";
        return false;
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) {
        error = path + " cannot be read";
        return false;
    }
    std::vector<std::string> read;
    std::size_t at = 0;
    // "A\r\nB\n" gives "A" and "B": the break at the end adds no empty line, while "A\n\nB" keeps
    // the empty one between.
    while (at < bytes.size()) {
        const std::size_t end = bytes.find_first_of("\r\n", at);
        read.push_back(bytes.substr(at, end == std::string::npos ? std::string::npos : end - at));
        // The checksum takes a 16-bit length, so a line over 65535 bytes would have its length cut
        // by the cast in LineWithCrc.
        if (read.back().size() > std::numeric_limits<std::uint16_t>::max()) {
            error = path + " has a line longer than " + std::to_string(std::numeric_limits<std::uint16_t>::max()) +
                    " bytes";
            return false;
        }
        if (end == std::string::npos) break;
        at = end + 1;
        // CR LF is one break; without this step each such pair would add an empty line.
        if (bytes[end] == '\r' && at < bytes.size() && bytes[at] == '\n') ++at;
    }
    // Handed over only at the end, so the caller's lines stay unchanged on failure.
    lines = std::move(read);
    return true;
}

std::string TToolSendMCProgramAction::LineWithCrc(const std::string& line)
{
    const std::uint16_t crc = Crc16Ccitt(reinterpret_cast<const std::uint8_t*>(line.data()),
                                         static_cast<std::uint16_t>(line.size()));
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string text = line;
    // Takes the highest four bits first: "123456789" has the checksum 0x29B1 and becomes
    // "12345678929B1".
    for (int shift = 12; shift >= 0; shift -= 4) text += Digits[(crc >> shift) & 0xF];
    return text;
}
