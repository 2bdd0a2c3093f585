#pragma once
// Prepares a motor-controller program (".mce") line by line with a CRC-16
// per line and hands it to the tool's program-upload command.
#include <string>
#include <vector>

#include "core/CommActions/ICommAction.h"

class TLogFile;

class TToolSendMCProgramAction : public ICommAction {
public:
    static constexpr const char* LogSource = "Actions\\ToolActions\\ToolSendMCProgramAction";

    TToolSendMCProgramAction(ICommunicator* communicator, TProgressView* progressView, TQVTool* tool);
    TToolSendMCProgramAction(const TToolSendMCProgramAction& other);
    ~TToolSendMCProgramAction() override;

    bool Execute() override;
    // Refused during a survey.
    bool CanExecute(TQVTool* tool, TProgressView* progressView) override;
    ICommAction* Clone() const override;

    // True when the upload command reported success.
    static bool SendProgram(ICommunicator& communicator, TProgressView& progressView, TLogFile& log);
    // The lines of a regular file, as bytes, split at CR LF, CR or LF. False,
    // with the reason, for anything else (a FIFO or a device would never
    // end) or a line too long for the CRC.
    static bool ReadProgramLines(const std::string& path, std::vector<std::string>& lines, std::string& error);
    // The line followed by the CRC-16/CCITT-FALSE of its bytes as four
    // upper-case hexadecimal digits.
    static std::string LineWithCrc(const std::string& line);
};
