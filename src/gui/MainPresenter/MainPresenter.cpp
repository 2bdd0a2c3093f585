#include "gui/MainPresenter/MainPresenter.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include <fmt/format.h>

#include <QPointer>
#include <QTimer>

#include "QVVersion.h"
#include "core/DataModels/SurveyData.h"
#include "core/DataModels/SurveyFileError.h"
#include "core/Logging/LogManager.h"
#include "core/LongProgress/LoadSurveyFile/LoadSurveyFileForm.h"
#include "core/LongProgress/LongProgressHost.h"
#include "core/Settings/OptionSettings.h"
#include "core/Settings/SettingsManager.h"
#include "core/Stations/LocalTimeOffset.h"
#include "core/Tool/QVTool.h"
#include "core/ViewFramework/ProgressView.h"
#include "core/ViewFramework/UserResponse.h"
#include "gui/Forms/SurveyLogsView.h"
#include "gui/Forms/TerminalWindow.h"
#include "gui/MainPresenter/MainDialogs.h"
#include "gui/Presenters/DepthPresenter.h"
#include "gui/Presenters/QVPresenter.h"
#include "gui/Presenters/QVThreadPresenter.h"
#include "gui/Presenters/SettingsPresenter.h"
#include "gui/Presenters/SurveyActionsPresenter.h"
#include "gui/Presenters/SurveyDataPresenter.h"
#include "platform/MessageBoxCodes.h"
#include "platform/QueuedUiDispatcher.h"
#include "platform/SeenFiles.h"
#include "platform/SurveyFileLock.h"
#include "platform/UiServices.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* Source = TMainPresenter::LogSource;

// The survey logs manager, made on the owner, which frees it.
class TSurveyLogsManager : public ISurveyLogsWindow {
public:
    TSurveyLogsManager(QWidget* owner, TSurveyDataPresenter& presenter, TSettingsManager& settings, TSurveyLogs& logs,
                       TLogFile& log)
        : view_(new TSurveyLogsView(owner, presenter, settings, logs, &log))
    {
    }
    void Show() override
    {
        if (!view_) return;
        view_->show();
        view_->raise();
    }

private:
    QPointer<TSurveyLogsView> view_;
};

std::string WithDelimiter(std::string folder)
{
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

std::string WithoutDelimiter(std::string folder)
{
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

// The status line holds one short line (the message says it all): the
// file's name and the reason's first clause, without the parser's detail.
std::string FailedToLoadText(const std::string& path, std::string why)
{
    if (why.empty()) return "Data failed to load.";
    const std::string name = fs::path(path).filename().string();
    for (std::size_t at = why.find(path); at != std::string::npos; at = why.find(path, at + name.size()))
        why.replace(at, path.size(), name);
    for (const std::string& prefix : {"Cannot open " + name + ": ", "Cannot read " + name + ": "})
        if (why.rfind(prefix, 0) == 0) why.erase(0, prefix.size());
    why = why.substr(0, std::min({why.find('\n'), why.find(" ("), why.find(". "), why.find(": ")}));
    if (!why.empty() && why.back() == '.') why.pop_back();
    return "Data failed to load: " + name + ": " + why + ".";
}

// "WELL.QVD" looks like a survey file to the user: only the case is wrong.
bool OnlyTheCaseIsWrong(const std::string& path)
{
    std::string lower = fs::path(path).extension().string();
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return !TMainPresenter::IsDataFileName(path) &&
           TMainPresenter::IsDataFileName(fs::path(path).replace_extension(lower).string());
}

// A load that left out stations the data held already says how many.
std::string LoadedText(std::size_t skipped)
{
    if (skipped == 0) return "Data loaded.";
    if (skipped == 1) return "Data loaded. 1 raw station already loaded was skipped.";
    return "Data loaded. " + std::to_string(skipped) + " raw stations already loaded were skipped.";
}

// A file the load refused by its name alone, in a few words.
std::string NameRefusalText(const std::string& path, const std::string& refusal)
{
    const std::string name = fs::path(path).filename().string();
    if (OnlyTheCaseIsWrong(path)) return "Data failed to load: " + name + ": the ending must be in lower case.";
    if (!TMainPresenter::IsDataFileName(path)) return "Data failed to load: " + name + " is not a survey file.";
    return FailedToLoadText(path, refusal);
}

}  // namespace

TMainPresenter::TMainPresenter(const TParts& parts)
    : Folder(WithDelimiter(parts.DataFolder.empty() ? TOptionSettings::DefaultDataDirectory() : parts.DataFolder)),
      Watcher(parts.Watcher)
{
    TLogManager& logs = TLogManager::Instance();
    if (!parts.SoftwareLog || !parts.PacketsLog || !parts.CommunicationLog) logs.Start(Folder);
    SoftwareLog = parts.SoftwareLog ? parts.SoftwareLog : &logs.SoftwareLog();
    PacketsLog = parts.PacketsLog ? parts.PacketsLog : &logs.PacketsLog();
    CommunicationLog = parts.CommunicationLog ? parts.CommunicationLog : &logs.CommunicationLog();
    SoftwareLog->Info(" ===== PROGRAM STARTED =====", Source, __LINE__);

    ProgressView = std::make_unique<TProgressView>();
    SoftwareLog->Info(GetVersionText(), Source, __LINE__);
    LogTimeOffset();

    SettingsManager = std::make_unique<TSettingsManager>(Folder);
    TellUnreadSettings();
    Tool = std::make_unique<TQVTool>(WithoutDelimiter(Folder));
    SurveyData = std::make_unique<TSurveyData>(*SettingsManager, Tool->Calibration(), *SoftwareLog);
    SurveyDataViews = std::make_unique<TSurveyDataPresenter>(*SurveyData, *SettingsManager);
    SurveyDataViews->SetSurveyRunning([this] { return Tool->IsInSurvey(); });
    SurveyDataViews->SetStatusLine(ProgressView.get());
    qvp::InstallFileDialogFolder([this] { return FileDialogFolder(); });
    SurveyDataViews->SetCurrentDepth([this] { return Depth->GetCurrentDepth(); });
    if (parts.SurveyLogsWindow) {
        SurveyLogs = parts.SurveyLogsWindow(parts.Owner, *SurveyDataViews, *SettingsManager,
                                            *SurveyData->GetSurveyLogs());
    } else {
        OwnSurveyLogs = std::make_unique<TSurveyLogsManager>(parts.Owner, *SurveyDataViews, *SettingsManager,
                                                             *SurveyData->GetSurveyLogs(), *SoftwareLog);
        SurveyLogs = OwnSurveyLogs.get();
    }
    Terminal = new TTerminalWindow(parts.Owner, nullptr);
    SoftwareLog->Verbose("Created Additional Forms", Source, __LINE__);

    Dialogs = std::make_unique<TMainDialogs>(parts.Owner, *Watcher);
    ToolThread = std::make_unique<TQVThreadPresenter>(*this, Terminal, parts.Owner, *PacketsLog, *CommunicationLog);
    // The per-tool cache and the modem history belong in this data folder,
    // also when the logs were handed in and the log manager never started.
    ToolThread->ConnectionManager().SetDataFolder(WithoutDelimiter(Folder));
    Terminal->SetToolThread(ToolThread.get());
    // The tool's cache and the modems' history go to the data folder, wherever the program was started.
    ToolThread->ConnectionManager().SetDataFolder(WithoutDelimiter(Folder));
    if (Watcher) ToolThread->WatchDevices(Watcher);
    Settings = std::make_unique<TSettingsPresenter>(*SettingsManager, *Tool, *SurveyDataViews, *ToolThread,
                                                    parts.DialogOwner);
    Dialogs->SetSettingsPresenter(Settings.get());
    SurveyActions = std::make_unique<TSurveyActionsPresenter>(*Tool, *ToolThread, *SettingsManager, *Settings);
    SurveyActions->SetStartCheck([this](bool download) { return MayStartSurvey(download); });
    Status = std::make_unique<TQVPresenter>(*Tool, *ToolThread);
    Depth = std::make_unique<TDepthPresenter>(SettingsManager->GetDisplaySettings());
    Depth->SetMeasurementDepth([this] { return Tool->GetHeldMeasurementDepth(); });
    Depth->SetTeller([this](const std::string& line, const std::string& detail) {
        SoftwareLog->Info(line + " " + detail, Source, __LINE__);
        ProgressView->Finish(line, detail);
    });
    SoftwareLog->Verbose("Created ZarnDolvikTool", Source, __LINE__);
    Start();
}

TMainPresenter::~TMainPresenter()
{
    qvp::InstallFileDialogFolder({});
    // Normally done by the main window's close; a last resort otherwise.
    StopTimers();
    Finish();
}

std::string TMainPresenter::FileDialogFolder() const
{
    // The survey data folder as the settings name it now; the program's data
    // folder while that one does not exist.
    const std::string surveys = SettingsManager->GetOptionSettings().GetSurveyDataDirectory();
    std::error_code error;
    if (!surveys.empty() && std::filesystem::is_directory(surveys, error)) return surveys;
    return WithoutDelimiter(Folder);
}

void TMainPresenter::LogTimeOffset()
{
    SoftwareLog->Info("Time Offset: " + GetLocalTimeOffsetText() + " seconds from UTC.", Source, __LINE__);
}

std::string TMainPresenter::GetVersionText()
{
    return fmt::format("v{}.{}.{}.{}", QV_VERSION_MAJOR, QV_VERSION_MINOR, QV_VERSION_RELEASE, QV_VERSION_BUILD);
}

IDepthPresenter& TMainPresenter::GetDepthPresenter() { return *Depth; }

IMainDialogs& TMainPresenter::GetDialogs() { return *Dialogs; }

void TMainPresenter::PostEvent(EEvent event)
{
    {
        std::lock_guard lock(EventMutex);
        // The queue holds 16-bit codes.
        Events.push_back(static_cast<EEvent>(static_cast<std::uint16_t>(event)));
    }
    Wake();
}

bool TMainPresenter::HasEvent()
{
    std::lock_guard lock(EventMutex);
    return !Events.empty();
}

IMainPresenter::EEvent TMainPresenter::FrontEvent()
{
    std::lock_guard lock(EventMutex);
    return Events.empty() ? EventNone : Events.front();
}

void TMainPresenter::PopEvent()
{
    std::lock_guard lock(EventMutex);
    if (!Events.empty()) Events.pop_front();
}

void TMainPresenter::Execute()
{
    qvp::SetCurrentThreadName("MainPresenter");
    while (!Terminated()) {
        // Lowered before the look: an event or Terminate after it still wakes the wait.
        Wakeup().Clear();
        if (!HasEvent()) {
            if (!Terminated()) Wakeup().Wait();
            continue;
        }
        // The mutex is never held while an event is handled.
        HandleEvent(FrontEvent());
        PopEvent();
    }
    ExitController();
}

void TMainPresenter::HandleEvent(EEvent event)
{
    switch (event) {
    case EventShowSurveyLogs:
        (void)qvp::RunOnUiThread([this] { ShowSurveyLogs(); });
        break;
    case EventSendMCProgram:
        ToolThread->QueueSendMCProgram();
        break;
    case EventConnectionCommand:
        ProgressView->Start("Configuring connection.");
        ToolThread->QueueConnectionCommand();
        break;
    case EventShowTerminal:
        (void)qvp::RunOnUiThread([this] { ShowTerminal(); });
        break;
    case EventShowStatusWindow:
        ProgressView->Start("Showing status.");
        ToolThread->ShowStatusWindow();
        break;
    case EventAutoConnect:
        ToolThread->QueueAutoConnect();
        break;
    case EventReconnect:
        ToolThread->QueueReconnect();
        break;
    case EventRefreshViews:
        RefreshViews();
        break;
    case EventSaveFailed:
        TellSaveFailure();
        break;
    default:
        break;
    }
}

void TMainPresenter::TellUnreadSettings()
{
    const std::string why = SettingsManager->IniReadError();
    if (why.empty()) return;
    // A save never writes over a file it could not read (the settings file
    // refuses it), so the operator's file waits, whole, to be repaired.
    TUserResponse().Ask(SettingsCaption,
                        "The settings file " + SettingsManager->IniFilePath() + " could not be read: " + why +
                            ".\n\nThe program runs on its default settings. The file is kept as it is: settings "
                            "changed now cannot be saved until it is repaired, moved or removed.",
                        qvp::mb::Ok | qvp::mb::IconWarning);
}

void TMainPresenter::TellSaveFailure()
{
    // The status line is soon overwritten by the next station: a disk that
    // fills up during a survey needs the user's eye, once, not once a station.
    const std::string why = SurveyData->TakeUntoldSaveFailure();
    if (why.empty()) return;
    SoftwareLog->Warn("Survey Save Failure Told", Source, __LINE__);
    TUserResponse().Ask(TSurveyData::MessageCaption,
                        "The survey data could not be saved to its survey file.\n" + why +
                            "\n\nThe stations stay in the program, and every new station tries the save again. "
                            "Check the disk and the survey folder, or save the survey data elsewhere with the "
                            "Data menu's Save Survey Data.",
                        qvp::mb::Ok | qvp::mb::IconError);
}

void TMainPresenter::RefreshViews()
{
    SurveyDataViews->RefreshViews();
    (void)qvp::RunOnUiThread([this] { SurveyActions->Refresh(); });
}

void TMainPresenter::RefreshViewsForced()
{
    SurveyDataViews->RefreshViewsForced();
    (void)qvp::RunOnUiThread([this] { SurveyActions->Refresh(); });
}

void TMainPresenter::ShowSurveyLogs()
{
    SoftwareLog->Info("Showing Selected Stations In Survey", Source, __LINE__);
    ProgressView->Finish("Showing surveys.");
    if (SurveyLogs) SurveyLogs->Show();
}

void TMainPresenter::ShowTerminal()
{
    Terminal->show();
    Terminal->raise();
}

void TMainPresenter::ExitController()
{
    SoftwareLog->Info("Exiting Controller", Source, __LINE__);
    LogTimeOffset();
    SoftwareLog->Info("Terminating Zarn Dolvik Tool", Source, __LINE__);
    if (ToolThread) {
        ToolThread->Terminate();
        ToolThread->WaitFor();
        ToolThread.reset();
    }
    SoftwareLog->Info("Controller Exit", Source, __LINE__);
    SoftwareLog->Info(" ===== PROGRAM FINISHED =====", Source, __LINE__);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void TMainPresenter::StopTimers()
{
    if (Settings) Settings->AutoTimer().stop();
    if (!ToolThread) return;
    ToolThread->StopTimer();
    ToolThread->WatchDevices(nullptr);
}

void TMainPresenter::Finish()
{
    if (IsStarted() && !IsFinished()) {
        Terminate();
        auto* queued = dynamic_cast<qvp::TQueuedUiDispatcher*>(qvp::InstalledUiDispatcher());
        if (queued && queued->IsUiThread()) queued->ServeUntil([this] { return IsFinished(); });
    }
    WaitFor();
    // The controller's end took the tool thread with it; the terminal window
    // stays with the window's owner, and its buttons and keys reach nothing.
    if (Terminal) Terminal->SetToolThread(nullptr);
}

bool TMainPresenter::IsDataFileName(const std::string& path)
{
    const std::string extension = fs::path(path).extension().string();
    return extension == ".zdrw" || extension == ".zdpr" || extension == ".qvd";
}

std::string TMainPresenter::DataFileRefusal(const std::string& path)
{
    std::error_code ec;
    if (!fs::exists(path, ec)) return "Cannot open " + path + ": there is no such file.";
    if (IsDataFileName(path)) return {};
    return "Cannot open " + path + ": survey files end in \".qvd\", \".zdpr\" or \".zdrw\"" +
           (OnlyTheCaseIsWrong(path) ? ", in lower case." : ".");
}

bool TMainPresenter::RefusedDuringSurvey(const std::string& path)
{
    // The running survey saves after every station to the file its settings
    // name; a loaded file would bring its own settings, name and all, and
    // its stations: the survey would go on in that file, rewriting it.
    if (!Tool->IsInSurvey()) return false;
    SoftwareLog->Warn(path.empty() ? std::string("Load Refused During Survey") : "Load Refused During Survey: " + path,
                      Source, __LINE__);
    std::string text = "A survey is running: no survey file can be loaded until it is stopped. The running survey "
                       "goes on being saved to " +
                       SettingsManager->GetOptionSettings().SurveyFilePath() + ".";
    if (!path.empty()) text += "\n\n" + path + " was not loaded.";
    TUserResponse().Ask(TSurveyData::MessageCaption, text, qvp::mb::Ok | qvp::mb::IconWarning);
    return true;
}

bool TMainPresenter::LoadFile(const std::string& path)
{
    LoadFailure.clear();
    LoadRenamed.clear();
    const std::string nameBefore = SettingsManager->GetOptionSettings().GetSurveyName();
    std::error_code ec;
    if (path.empty() || !fs::exists(path, ec)) return false;
    const std::string extension = fs::path(path).extension().string();
    bool loaded = false;
    try {
        if (!IsDataFileName(path) || RefusedDuringSurvey(path)) {
            loaded = false;
        } else if (extension == ".zdrw") {
            loaded = SurveyData->ImportFromFile(path);
            if (!loaded) LoadFailure = SurveyData->LoadError();
        } else {
            loaded = LoadSurveyFile(path);
            if (!loaded) {
                LoadFailure = SurveyData->LoadError();
                TUserResponse().Ask(TSurveyData::MessageCaption, LoadFailure, qvp::mb::IconError);
            }
        }
    } catch (const std::exception& e) {
        // Whatever a file does to the reading, the program goes on without it.
        SoftwareLog->Error("File Not Loaded: " + path + ": " + e.what(), Source, __LINE__);
        TUserResponse().Ask(TSurveyData::MessageCaption, path + " was not loaded.\n" + e.what(), qvp::mb::IconError);
        LoadFailure = e.what();
        loaded = false;
    }
    // The file's settings replaced the live ones: a survey name they changed is said, never changed in silence.
    if (const std::string name = SettingsManager->GetOptionSettings().GetSurveyName();
        loaded && !nameBefore.empty() && name != nameBefore) {
        SoftwareLog->Info("Survey Name Changed By Load: \"" + nameBefore + "\" -> \"" + name + "\" from " + path,
                          Source, __LINE__);
        LoadRenamed = "The survey name is now \"" + name + "\" (was \"" + nameBefore + "\").";
        ProgressView->Finish(LoadRenamed);
    }
    PostEvent(EventRefreshViews);
    return loaded;
}

bool TMainPresenter::LoadSurveyFile(const std::string& path)
{
    // A long survey takes seconds: its window shows how far the load got.
    TLoadSurveyFileForm form(*SurveyData, path, *SoftwareLog);
    if (!ILongProgressHost::Show(form)) return SurveyData->LoadFromFile(path);
    form.RethrowFailure();
    return form.Loaded();
}

void TMainPresenter::LoadSurveyData()
{
    TUserResponse response;
    if (RefusedDuringSurvey("")) {
        ProgressView->Finish("Data failed to load.");
    } else if (response.AskOpenFile("", SurveyFilter)) {
        const std::string& path = response.FileName;
        if (const std::string refused = DataFileRefusal(path); !refused.empty()) {
            SoftwareLog->Warn("File Refused: " + refused, Source, __LINE__);
            TUserResponse().Ask(TSurveyData::MessageCaption, refused, qvp::mb::Ok | qvp::mb::IconWarning);
            ProgressView->Finish(NameRefusalText(path, refused));
        } else if (LoadFile(path)) {
            const std::size_t skipped = SurveyData->RawStationsSkippedByLoad();
            const std::string loaded = LoadedText(skipped);
            if (LoadRenamed.empty()) {
                ProgressView->Finish(loaded);
            } else {
                // The status line is narrow on a small screen: it says the new name alone, the
                // skipped stations are in the line's fuller wording.
                ProgressView->Finish("Data loaded. " + LoadRenamed, loaded + " " + LoadRenamed);
            }
        } else {
            ProgressView->Finish(FailedToLoadText(path, LoadFailure));
        }
    }
    PostEvent(EventRefreshViews);
}

void TMainPresenter::ReprocessSurveyData()
{
    TUserResponse response;
    if (RefusedDuringSurvey("")) {
        ProgressView->Finish("Data failed to reprocess.");
    } else if (response.AskOpenFile("", ReprocessFilter)) {
        const std::string& path = response.FileName;
        if (RefusedDuringSurvey(path))
            ProgressView->Finish("Data failed to reprocess.");
        else if (!MayReplaceSurveyData(path))
            ProgressView->Finish("Data not reprocessed.");
        else
            ProgressView->Finish(SurveyData->ImportFromFile(path, true) ? "Data reprocessed."
                                                                        : "Data failed to reprocess.");
    }
    PostEvent(EventRefreshViews);
}

bool TMainPresenter::MayReplaceSurveyData(const std::string& path)
{
    if (WriteQuestions().MayReprocess(path)) return true;
    SoftwareLog->Info("Reprocess Declined: " + path, Source, __LINE__);
    return false;
}

bool TMainPresenter::SaveSurveyData(const std::string& proposed) { return SaveSurveyDataAs(proposed, false); }

bool TMainPresenter::SaveSurveyDataAs(const std::string& proposed, bool heldSurvey)
{
    TUserResponse response;
    // A held survey without a name is not offered the next survey's.
    response.FileName =
        proposed.empty() && !heldSurvey ? SettingsManager->GetOptionSettings().GetSurveyName() : proposed;
    // No replace question in the dialog: the survey data's file ownership
    // says what must be asked (every survey the file would carry, a file
    // this program loaded or saved that the survey data no longer holds all
    // of); the save itself asks about a file this program did not load or
    // save, or that changed since, and says which.
    if (!response.AskSaveFile("", SaveFilter, ".qvd")) return false;
    const std::string& path = response.FileName;
    if (const std::string declined = WriteQuestions().DeclinedWrite(path, heldSurvey); !declined.empty()) {
        SoftwareLog->Info("Survey Data Not Saved: Not replaced: " + declined.substr(0, declined.find('\n')), Source,
                          __LINE__);
        ProgressView->Finish("Survey data not saved.");
        return false;
    }
    bool saved = false;
    try {
        saved = SurveyData->SaveToFile(
            response.FileName, heldSurvey ? TSurveyData::EFileSettings::HeldSurvey : TSurveyData::EFileSettings::Live);
    } catch (const ESurveyFileKept& e) {
        // Kept: the operator said so, or the file changed again meanwhile (the log says which).
        SoftwareLog->Info(std::string("Survey Data Not Saved: ") + e.what(), Source, __LINE__);
        ProgressView->Finish("Survey data not saved.");
        return false;
    } catch (const ESurveyFileError& e) {
        // A place that takes no file: the survey stays as it is, and the user hears why.
        SoftwareLog->Error(std::string("Survey Data Not Saved: ") + e.what(), Source, __LINE__);
        TUserResponse().Ask(TSurveyData::MessageCaption, e.what(), qvp::mb::Ok | qvp::mb::IconError);
    }
    // The operator's save is in the log whether it went through or not.
    if (saved) SoftwareLog->Info("Survey Data Saved: " + path, Source, __LINE__);
    ProgressView->Finish(saved ? "Survey data saved." : "Survey data failed to save.");
    return saved;
}

void TMainPresenter::SaveIntoSurveysOwnFileUnasked()
{
    // A save under way may hold what the check would call unsaved.
    SurveyData->WaitForSaves();
    std::string inNoFile;
    const std::vector<std::string> unsaved = SurveyData->UnsavedParts(inNoFile);
    if (unsaved.empty()) return;
    const std::string parts = UnsavedPartsText(unsaved);
    // The other program's file is not replaced with nobody asked.
    if (!inNoFile.empty()) {
        SoftwareLog->Warn("Closed Without Saving: " + parts + "; " + inNoFile, Source, __LINE__);
        return;
    }
    const TOptionSettings& options = SettingsManager->GetOptionSettings();
    const std::string path = options.GetSurveyName().empty() ? std::string() : options.SurveyFilePath();
    std::string why = SurveyData->JudgeWrite(TSurveyData::EWrite::CloseUnasked, path).leftBecause;
    if (why.empty()) {
        try {
            if (SurveyData->SaveToSurveyFile(why)) {
                SoftwareLog->Info("Unsaved Changes Saved At Close: " + parts + " into " + path, Source, __LINE__);
                return;
            }
        } catch (const std::exception& e) {
            why = e.what();
        }
    }
    SoftwareLog->Warn("Closed Without Saving: " + parts + "; " + why, Source, __LINE__);
}

bool TMainPresenter::MayStartSurvey(bool download)
{
    const TSurveyWriteQuestions::TStartCheck check = WriteQuestions().MayStart(
        download, [this](const std::string& proposed) { return SaveSurveyDataAs(proposed, true); });
    if (!check.kept.empty()) SoftwareLog->Info("New Survey Keeps Stations Of: " + check.kept, Source, __LINE__);
    if (check.cleared) {
        SoftwareLog->Info(
            std::string(download ? "Survey Data Removed For Download: " : "Survey Data Cleared For New Survey: ") +
                SettingsManager->GetOptionSettings().GetSurveyName() + ": " + check.removed,
            Source, __LINE__);
        SurveyDataViews->RefreshViewsForced();
    }
    if (!check.notReplaced.empty())
        SoftwareLog->Info("Survey Not Started: Not replaced: " + check.notReplaced, Source, __LINE__);
    if (!check.notSaved.empty())
        SoftwareLog->Info("Download Not Saved Into The Survey File, Not Agreed: " + check.notSaved, Source, __LINE__);
    return check.mayStart;
}

TSurveyWriteQuestions TMainPresenter::WriteQuestions() const
{
    return TSurveyWriteQuestions(*SurveyData, SettingsManager->GetOptionSettings());
}

std::string TMainPresenter::HeldSurveysText(const std::vector<std::string>& surveys)
{
    return TSurveyFileOwnership::SurveysText(surveys);
}

std::string TMainPresenter::UnsavedPartsText(const std::vector<std::string>& parts)
{
    return TSurveyWriteQuestions::UnsavedPartsText(parts);
}
