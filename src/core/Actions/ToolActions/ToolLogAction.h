#pragma once
// Saves the tool's own log into a text file the operator chooses, then packs
// that file with the program's logs into "AllLogs#yy-mm-dd.zip" beside it;
// the chosen file ends up only inside the archive.
#include <cstdint>
#include <string>

#include "core/CommActions/ICommAction.h"

class TLogFile;

class TToolLogAction : public ICommAction {
public:
    static constexpr const char* LogSource = "Actions\\ToolActions\\ToolLogAction";

    TToolLogAction(ICommunicator* communicator, TProgressView* progressView, TQVTool* tool);
    TToolLogAction(const TToolLogAction& other);
    ~TToolLogAction() override;

    bool Execute() override;
    // Refused during a survey.
    bool CanExecute(TQVTool* tool, TProgressView* progressView) override;
    ICommAction* Clone() const override;

    // True when a file was chosen (its name in `fileName`) and the log read into it.
    static bool SaveToolLog(ICommunicator& communicator, std::string& fileName);
    // "AllLogs#yy-mm-dd.zip" in the folder of `chosenFile`, by the local date at `unixSeconds`.
    static std::string ArchivePath(const std::string& chosenFile, std::int64_t unixSeconds);
};
