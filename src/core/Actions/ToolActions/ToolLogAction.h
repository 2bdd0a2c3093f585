#pragma once
// Reads the tool's own log and packs it, under the name of a text file the
// operator chooses, with the program's logs into "AllLogs#yy-mm-dd.zip" beside
// that name ("(2)" and on when that archive is there already). The log lives
// only inside the archive: no file is written or removed at the chosen name,
// so a file already there (a survey's file picked by mistake) stays as it was.
// The operator is asked, before the tool is read, with what is made and where.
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

    // True when a name was chosen (in `fileName`), the archive it goes into
    // agreed to, and the log read (into `text`).
    static bool SaveToolLog(ICommunicator& communicator, std::string& fileName, std::string& text);
    // What tells where the log went, under which name, and that a file at
    // the chosen name was left alone: with the files' names, or with their
    // whole paths.
    static std::string PackedText(const std::string& chosenFile, const std::string& archive, bool wholePaths);
    // "AllLogs#yy-mm-dd.zip" in the folder of `chosenFile`, by the local date at `unixSeconds`.
    static std::string ArchivePath(const std::string& chosenFile, std::int64_t unixSeconds);
};
