/*
 * Fetches the tool's log as text and hands it to the log manager, which packs it into a dated
 * archive beside the name the operator chose. SaveToolLog asks for the name first and reads the
 * tool second; Execute then settles the archive path, packs, and reports the result. A refused
 * name and a failed read both end in the same finish line.
 */
#include "core/Actions/ToolActions/ToolLogAction.h"

#include <ctime>
#include <filesystem>

#include "core/Commands/TerminalCommands.h"
#include "core/Logging/LogManager.h"
#include "core/Tool/QVTool.h"
#include "core/ViewFramework/ProgressView.h"
#include "core/ViewFramework/UserResponse.h"
#include "platform/Clock.h"

TToolLogAction::TToolLogAction(ICommunicator* communicator, TProgressView* progressView, TQVTool* tool)
    : ICommAction(communicator, progressView, tool)
{
}

TToolLogAction::TToolLogAction(const TToolLogAction& other) = default;

TToolLogAction::~TToolLogAction() = default;

ICommAction* TToolLogAction::Clone() const { return new TToolLogAction(*this); }

bool TToolLogAction::CanExecute(TQVTool* tool, TProgressView* progressView)
{
    if (!tool || !!tool->IsIdle()) return true;
    if (progressView) progressView->Finish("Log not available during a survey.");
    return false;
}

bool TToolLogAction::Execute()
{
    // The tool object is not needed here, so unlike in the sibling actions that use it, it is not
    // checked.
    if (!Communicator() || !ProgressView()) return false;
    std::string fileName, text;
    if (!SaveToolLog(*Communicator(), fileName, text)) {
        ProgressView()->Finish("Failed to get tool log.");
        return false;
    }
    // The path is worked out again after the read, so it can differ from the one in the question
    // if midnight passed or an archive of that name appeared meanwhile.
    const std::string archive = TLogManager::UnusedArchivePath(ArchivePath(fileName, qvp::UnixNow()));
    try {
        // Only the last part of the chosen path names the entry: "/data/run.txt" is packed as
        // "run.txt".
        TLogManager::Instance().ZipLogs({}, archive, {{std::filesystem::path(fileName).filename().string(), text}});
    } catch (const std::exception& e) {
        // The archive logged it; the operator reads why here, also where a
        // status caption shows only the last line.
        ProgressView()->Finish(e.what());
        ProgressView()->Finish("Failed to get tool log.", e.what());
        return false;
    }
    // A status caption shows only the last line, in the window's width: the
    // archive's name, short enough to be read whole; the paths in its tooltip.
    ProgressView()->Finish("Got tool log: packed into " + std::filesystem::path(archive).filename().string() + ".",
                           "Got tool log. " + PackedText(fileName, archive, true));
    return true;
}

bool TToolLogAction::SaveToolLog(ICommunicator& communicator, std::string& fileName, std::string& text)
{
    TUserResponse response;
    // Called with the chosen name, so the question can state the archive path that follows from
    // it.
    const auto question = [](const std::string& chosen) {
        return TLogManager::PackQuestion("The tool log", chosen,
                                         TLogManager::UnusedArchivePath(ArchivePath(chosen, qvp::UnixNow())));
    };
    if (!response.AskSaveName("Tool Log", "Text File (*.txt)|*.txt", ".txt", question)) return false;
    fileName = response.FileName;
    return ReadToolLogText(communicator, text);
}

std::string TToolLogAction::PackedText(const std::string& chosenFile, const std::string& archive, bool wholePaths)
{
    return TLogManager::PackedText("Tool log", chosenFile, archive, wholePaths);
}

std::string TToolLogAction::ArchivePath(const std::string& chosenFile, std::int64_t unixSeconds)
{
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    // Fills a local structure, where plain localtime would hand out a shared one that another
    // thread could overwrite.
    localtime_r(&t, &local);
    char date[16];
    std::strftime(date, sizeof date, "%y-%m-%d", &local);
    // For "/data/run.txt" on 5 March 2024 this gives "/data/AllLogs#24-03-05.zip"; a bare file
    // name has an empty parent, so the result is relative too.
    return (std::filesystem::path(chosenFile).parent_path() / (std::string("AllLogs#") + date + ".zip")).string();
}
