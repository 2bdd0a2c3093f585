#pragma once
// The time/depth log of a memory survey in a data grid, newest entry first:
// local date and time, duration, depth, and what the search of the tool's
// memory found for each entry. The operator edits the first four in place,
// adds and removes entries, and saves and loads the log as a ".tdlg" file.
// A loaded file also carries survey settings and the survey name; they
// replace the live ones only once the operator has seen and accepted them.
// User-interface thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QAction>
#include <QObject>
#include <QPointer>

#include "core/DataModels/TimeDepthLog.h"
#include "core/Logging/LogManager.h"
#include "core/Settings/SurveyFileOwnership.h"
#include "core/common/JsonHelper.h"
#include "gui/ViewFramework/GridPresenter.h"

class TSettingsManager;

class TMemoryGridPresenter : public TGridPresenter {
public:
    enum EColumn : int {
        ColDate = 0,
        ColTime = 1,
        ColDuration = 2,
        ColDepth = 3,
        ColState = 4,
        ColFound = 5,
        ColumnCount = 6,
    };
    static constexpr const char* FileFilter = "Time/Depth Log(.tdlg) | *.tdlg";

    // Refused files and failed saves are written to `softwareLog`. The
    // entries a survey data file gives are recorded in `ownership` as read
    // from it, as a load of the file records them.
    TMemoryGridPresenter(TDataGrid* grid, TTimeDepthLog& log, TSettingsManager& settings,
                         TSurveyFileOwnership& ownership,
                         TLogFile& softwareLog = TLogManager::Instance().SoftwareLog());
    TMemoryGridPresenter(const TMemoryGridPresenter&) = delete;
    TMemoryGridPresenter& operator=(const TMemoryGridPresenter&) = delete;

    // While it answers true a survey runs: a loaded file's settings and
    // survey name are not taken then, since the name says where the running
    // survey saves. Null: no survey runs.
    void SetSurveyRunning(std::function<bool()> running) { surveyRunning_ = std::move(running); }

    // Any may be null.
    void BindStationActions(QAction* add, QAction* remove, QAction* load, QAction* save);

    // Where Add Station takes its depth from (metres): the main window's
    // current depth. Unset: 0.
    void SetCurrentDepth(std::function<double()> currentDepth) { currentDepth_ = std::move(currentDepth); }
    // An entry stamped now, no duration, at the current depth.
    void AddStation();
    // The entry of the selected row; a row without one removes nothing.
    void RemoveStation();
    void LoadLog();
    void SaveLog();
    // The file's entries join the log; its settings and name replace the
    // live ones when the operator accepts them, never while a survey runs.
    // A survey data file gives its entries alone, recorded as its own, so a
    // write of them into another file asks first (No the default) or is
    // left; another survey's is taken only when the operator agrees. The
    // operator is told what of it was not taken. While a survey runs, one
    // that is not the survey's own file is refused: the survey's saves
    // would be left.
    // A file that cannot be read, is not JSON or names an unsafe survey is
    // refused whole, with a message naming it. False when refused.
    bool LoadFile(const std::string& path);
    // False, with a message, when the file cannot be written. A file that
    // holds more than a time/depth log (stations, survey logs, another
    // survey's name) is replaced only when the operator agrees to a question
    // naming what it would lose (No the default); every save is logged.
    bool SaveFile(const std::string& path);

    // "yyyy-mm-ddTHH:MM:SS" of Unix seconds read as a wall-clock time, and back.
    static std::string EditText(std::int64_t seconds);
    static bool ParseEditText(const std::string& text, std::int64_t& seconds);

protected:
    bool CanEditColumn(int column, bool& editable) override;
    void GetEditorType(TDataGrid* sender, int column, int row, TDataGrid::EEditorType& editor) override;
    void GetEditText(TDataGrid* sender, int column, int row, std::string& text) override;
    bool IsUpdateNeeded() override;
    void UpdateGrid() override;
    void WriteRow(int row) override;
    void UpdateHeaders() override;
    void UpdateMenuItems() override;
    void ValidateCell(TDataGrid* sender, int column, int row, std::string& text, bool& valid) override;
    bool GetAlignment(int displayColumn, int row, Qt::Alignment& horizontal) override;
    void GetCellColor(TDataGrid* sender, int row, int column, TDataGrid::TDrawState state, QBrush& brush,
                      QFont& font) override;

private:
    bool RefuseFile(const std::string& path, const std::string& reason);
    // Whether the operator takes the entries of another survey's data file into this survey's log.
    bool MayTakeAnotherSurveysEntries(const std::string& path, const TTimeDepthLog::TFileEntries& entries,
                                      const std::string& survey, const std::string& current);
    // The entries of the survey data file `document` at `path`, of the survey `survey`.
    bool LoadSurveyDataFile(const std::string& path, const TJson& document, const std::vector<std::string>& left);
    // Whether `path` is the file the survey saves into.
    bool IsSurveysOwnFile(const std::string& path) const;
    // The document a save writes: the log, the survey settings and name.
    TJson LogDocument() const;
    // The survey file at `path`, read and checked; false with `error` otherwise.
    static bool ReadDocument(const std::string& path, TJson& document, std::string& error);
    // What `file` holds that a time/depth log's own file (`log`, as it
    // would be written) does not, in the operator's words.
    static std::vector<std::string> BeyondALog(const TJson& file, const TJson& log);
    // The survey a file names: a log's at its top, a survey data file's in its settings.
    static std::string SurveyNameOf(const TJson& file);
    // The question before `log` replaces the file at `path`; "" for none.
    std::string ReplaceQuestion(const std::string& path, const TJson& log) const;

    TTimeDepthLog& log_;
    TSettingsManager& settings_;
    TSurveyFileOwnership& ownership_;
    TLogFile& softwareLog_;
    std::function<bool()> surveyRunning_;
    QPointer<QAction> addAction_, removeAction_, loadAction_, saveAction_;
    std::function<double()> currentDepth_;
    bool fitted_ = false;
    // What the last fill showed, for the rows written when read.
    struct TTextOptions {
        int precision = 2;
        bool metric = true;
        std::string dateFormat;
    };
    TTimeDepthLog::TEntryMap shown_;
    TTextOptions options_;
    QObject context_;
};
