#pragma once
// The survey program's controller: a thread that owns the models and
// presenters of the main window and carries out small requests that any
// thread posts to it as 16-bit event codes, one at a time in posting order.
// It never talks to the tool itself: it queues tool work on the tool-thread
// presenter and reaches controls only through synchronised calls. It also
// offers the "Data" menu's load, reprocess and save commands and the
// program's version text.
//
// Shutdown (user-interface thread): StopTimers, then Finish, which ends this
// thread while serving only the dispatcher's queued calls; the thread ends
// and frees the tool thread on its way out.
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/DataModels/SurveyWriteQuestions.h"
#include "core/MainServices/IMainPresenter.h"
#include "gui/MainPresenter/SurveyLogsWindow.h"
#include "platform/Thread.h"

class QWidget;
class TDepthPresenter;
class TMainDialogs;
class TQVPresenter;
class TQVThreadPresenter;
class TSettingsPresenter;
class TSurveyActionsPresenter;
class TSurveyDataPresenter;
class TTerminalWindow;

namespace qvp {
class IDeviceWatcher;
}

class TMainPresenter : public qvp::TThread, public IMainPresenter {
public:
    static constexpr const char* LogSource = "MainPresenter";
    static constexpr const char* SurveyFilter = "QV Data (*.qvd;*.zdpr)|*.qvd;*.zdpr";
    static constexpr const char* ReprocessFilter = "QV Data (*.qvd;*.zdrw)|*.qvd;*.zdrw";
    static constexpr const char* SaveFilter = "QV Data (*.qvd)|*.qvd";
    static constexpr const char* SettingsCaption = "Settings";

    struct TParts {
        // Owns the windows and timers made here (the main window frees it).
        QWidget* Owner = nullptr;
        // The settings dialogs are centred on it (may be absent).
        QWidget* DialogOwner = nullptr;
        // Empty: the default data folder.
        std::string DataFolder;
        qvp::IDeviceWatcher* Watcher = nullptr;
        // Null: the log manager's, started on the data folder.
        TLogFile* SoftwareLog = nullptr;
        TLogFile* PacketsLog = nullptr;
        TLogFile* CommunicationLog = nullptr;
        // Null: the survey logs manager, made on the owner.
        TSurveyLogsWindowFactory SurveyLogsWindow;
    };

    // User-interface thread. The thread runs once the constructor is done.
    // A settings file that is there but cannot be read is told to the user
    // here (the settings are then the defaults).
    explicit TMainPresenter(const TParts& parts);
    ~TMainPresenter() override;
    TMainPresenter(const TMainPresenter&) = delete;
    TMainPresenter& operator=(const TMainPresenter&) = delete;

    // Any thread; never waits for the handling.
    void PostEvent(EEvent event) override;
    bool HasEvent();
    // The oldest event (EventNone when none) without removing it.
    EEvent FrontEvent();
    void PopEvent();

    // EventRefreshViews: the survey data views, then the survey-action buttons.
    virtual void RefreshViews();
    void RefreshViewsForced() override;
    // EventShowSurveyLogs and EventShowTerminal, on the user-interface thread.
    virtual void ShowSurveyLogs();
    virtual void ShowTerminal();

    // User-interface thread: loads a data file by its extension (exact
    // case): ".zdrw" imported and processed again, ".qvd" and ".zdpr"
    // loaded, in the long-operation window when the program has one; posts
    // EventRefreshViews unless no file is there. A file that cannot be
    // loaded is named to the user with the reason; nothing is loaded while
    // a survey runs (the user is told). The file's settings replace the live
    // ones: a survey name they change is said in the status line and the
    // software log.
    bool LoadFile(const std::string& path);
    // A name LoadFile takes: ".qvd", ".zdpr" or ".zdrw", in this case.
    static bool IsDataFileName(const std::string& path);
    // Why a file named on the command line or picked for a load cannot be
    // opened ("" when it can): missing, or not named as a data file.
    static std::string DataFileRefusal(const std::string& path);
    // The "Data" menu (user-interface thread). Load and reprocess are
    // refused while a survey runs. A load that fails tells the user why, in
    // a message and in the status line, as one that changed the survey name
    // says that there. Reprocess replaces the survey data with
    // the picked file computed again, asking first when the survey data
    // holds changes no survey file has. Save is true once the file is written.
    void LoadSurveyData();
    void ReprocessSurveyData();
    // `proposed`: the name the save dialog offers, else the survey name.
    bool SaveSurveyData(const std::string& proposed = {});
    // A close nobody is asked about (a signal): what the survey data holds
    // unsaved goes into the survey's own file, the one this program's survey
    // saved into and holds, through the survey's own save, only while the
    // survey data holds all of that file and no other survey's stations
    // (TSurveyFileOwnership, CloseUnasked); nothing is asked, no other file
    // is written, and the log names what could not be kept and why.
    void SaveIntoSurveysOwnFileUnasked();
    // Before a survey starts, or a memory download saves (`download`), while
    // the survey data holds what did not come from the survey's file nor was
    // measured into it (another survey's stations, another file's, an
    // import): asks whether to remove those, naming each by its survey and
    // file, or to keep them (a download keeps them only on Yes, No the
    // default), after offering to save changes no file has (as Data > Save
    // asks); then, when the survey's file holds what the survey
    // data does not (a clear, a reprocess, a load of an older copy since),
    // whether to replace it, No the default. False: the operator cancelled
    // or said No, nothing starts.
    bool MayStartSurvey(bool download = false);
    static constexpr const char* NewSurveyCaption = TSurveyWriteQuestions::NewSurveyCaption;
    // "\"Well A\" and \"Well B\"" of the surveys whose stations the survey data holds.
    static std::string HeldSurveysText(const std::vector<std::string>& surveys);
    // "the raw stations and the survey logs" of TSurveyData::UnsavedParts.
    static std::string UnsavedPartsText(const std::vector<std::string>& parts);

    static std::string GetVersionText();
    // Where the file dialogs open: the survey data folder, or the program's
    // data folder while that does not exist. Any thread.
    std::string FileDialogFolder() const;

    // User-interface thread, first step of the shutdown: the timers made
    // for this presenter (the tool thread's, the auto-timer) stop and the
    // tool thread stops following devices.
    void StopTimers();
    // User-interface thread: ends this thread (and the tool thread) while
    // running the calls they queue for this thread, and nothing else.
    void Finish();

    TSurveyData& GetSurveyData() override { return *SurveyData; }
    TSettingsManager& GetSettingsManager() override { return *SettingsManager; }
    TQVTool& GetTool() override { return *Tool; }
    TProgressView& GetProgressView() override { return *ProgressView; }
    IDepthPresenter& GetDepthPresenter() override;
    TLogFile& GetSoftwareLog() override { return *SoftwareLog; }
    IMainDialogs& GetDialogs() override;

    TQVThreadPresenter& ThreadPresenter() { return *ToolThread; }
    TDepthPresenter& DepthPresenter() { return *Depth; }
    TSurveyDataPresenter& SurveyDataPresenter() { return *SurveyDataViews; }
    TSurveyActionsPresenter& SurveyActionsPresenter() { return *SurveyActions; }
    TQVPresenter& StatusPresenter() { return *Status; }
    TSettingsPresenter& SettingsPresenter() { return *Settings; }
    TTerminalWindow& TerminalWindow() { return *Terminal; }
    ISurveyLogsWindow& SurveyLogsWindow() { return *SurveyLogs; }
    const std::string& DataFolder() const { return Folder; }

protected:
    void Execute() override;

private:
    void HandleEvent(EEvent event);
    // At the start, when the settings file is there but was not read.
    void TellUnreadSettings();
    // EventSaveFailed: the first failure of a run of survey saves, in a message.
    void TellSaveFailure();
    // While a survey runs, tells the user that nothing is loaded (naming
    // `path` when given) and gives true.
    bool RefusedDuringSurvey(const std::string& path);
    // True when nothing held is lost by replacing the survey data with
    // `path`, or the user agreed to lose it.
    bool MayReplaceSurveyData(const std::string& path);
    // Save's dialog and write. `heldSurvey`: the file is the survey the data
    // last took stations under, with that survey's own settings, whatever
    // the live settings name now (TSurveyData::EFileSettings::HeldSurvey).
    bool SaveSurveyDataAs(const std::string& proposed, bool heldSurvey);
    // The questions before each write of the survey data, as the core asks them.
    TSurveyWriteQuestions WriteQuestions() const;
    // A ".qvd" or ".zdpr" file read into the document while its window
    // shows the load's steps (here, without one).
    bool LoadSurveyFile(const std::string& path);
    void ExitController();
    void LogTimeOffset();

    // Declared in the order they are made; freed in reverse.
    std::unique_ptr<TQVThreadPresenter> ToolThread;
    std::string Folder;
    std::deque<EEvent> Events;
    std::mutex EventMutex;
    TLogFile* SoftwareLog = nullptr;
    TLogFile* PacketsLog = nullptr;
    TLogFile* CommunicationLog = nullptr;
    std::unique_ptr<TMainDialogs> Dialogs;
    std::unique_ptr<TProgressView> ProgressView;
    std::unique_ptr<TSettingsManager> SettingsManager;
    std::unique_ptr<TQVTool> Tool;
    std::unique_ptr<TSurveyData> SurveyData;
    std::unique_ptr<TSurveyDataPresenter> SurveyDataViews;
    std::unique_ptr<ISurveyLogsWindow> OwnSurveyLogs;
    ISurveyLogsWindow* SurveyLogs = nullptr;
    TTerminalWindow* Terminal = nullptr;  // the owner's
    std::unique_ptr<TSettingsPresenter> Settings;
    std::unique_ptr<TDepthPresenter> Depth;
    std::unique_ptr<TSurveyActionsPresenter> SurveyActions;
    std::unique_ptr<TQVPresenter> Status;
    qvp::IDeviceWatcher* Watcher = nullptr;
    // Why the last LoadFile failed ("" when it did not, or nobody said).
    std::string LoadFailure;
    // What the last LoadFile did to the survey name ("" when it kept it).
    std::string LoadRenamed;
};
