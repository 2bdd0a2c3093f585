#pragma once
// The one presenter through which the windows show the open survey: compass
// views of the current station, the time/depth grid, the quality-control
// grids of the active survey log and the raw-data grid, besides the
// survey-log views of its base. Windows register their controls under their
// form's name and hand over the actions that belong to each view; it makes,
// keeps, binds and refreshes the view presenters. It also carries the
// actions that move raw stations into the survey log and clear the survey.
//
// Lock order: this presenter's mutex, then the models' own. The base's
// registry has a mutex of its own and never takes this one.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <QAction>
#include <QObject>
#include <QPointer>

#include "core/DataModels/SurveyData.h"
#include "core/MainServices/SurveyDataViews.h"
#include "core/common/MXLock.h"
#include "gui/Presenters/CompassPresenter.h"
#include "gui/Presenters/QualityControlGridPresenter.h"
#include "gui/Presenters/SurveyLogDataPresenter.h"

class QAbstractButton;
class QMenu;
class TDataGrid;
class TMemoryGridPresenter;
class TPaintBox;
class TProgressView;
class TRawDataGridPresenter;
class TSettingsManager;
class TSurveyData;

class TSurveyDataPresenter : public TSurveyLogDataPresenter, public ISurveyDataViews {
public:
    static constexpr const char* TimeDepthGridKey = ".TimeDepthGrid";
    static constexpr const char* QualityGridKey = ".QualityGrid";
    static constexpr const char* RawDataGridKey = ".RawDataGrid";

    TSurveyDataPresenter(TSurveyData& document, TSettingsManager& settings);
    TSurveyDataPresenter(const TSurveyDataPresenter&) = delete;
    TSurveyDataPresenter& operator=(const TSurveyDataPresenter&) = delete;
    ~TSurveyDataPresenter() override;

    // The first registration under a name stays. The time/depth and raw-data
    // grids are single in the program: a second one is refused (false).
    void AddCompassView(const std::string& window, TPaintBox* paintBox);
    bool AddTimeDepthGrid(const std::string& window, TDataGrid* grid);
    void AddQualityControlGrid(const std::string& window, TDataGrid* grid);
    bool AddRawDataGrid(const std::string& window, TDataGrid* grid);

    // The single grids are bound whatever the name, and nothing happens while
    // none is registered; the quality-control bindings reach the grid
    // registered under the name, if any. Null controls are skipped.
    void BindTimeDepthExportActions(const std::string& window, QAction* csv, QAction* text, QAction* clipboard);
    void BindTimeDepthColumnActions(const std::string& window, QAction* showHide, QAction* reset, QAction* redraw);
    void BindTimeDepthEditButtons(const std::string& window, QAbstractButton* editOn, QAbstractButton* editOff);
    void BindTimeDepthMoreActionsButton(const std::string& window, QAbstractButton* button, QMenu* menu);
    void BindTimeDepthStationActions(const std::string& window, QAction* add, QAction* remove, QAction* load,
                                     QAction* save);
    void BindQualityControlExportActions(const std::string& window, QAction* csv, QAction* text,
                                         QAction* clipboard);
    void BindQualityControlColumnActions(const std::string& window, QAction* showHide, QAction* reset,
                                         QAction* redraw);
    void BindQualityControlMoreActionsButton(const std::string& window, QAbstractButton* button, QMenu* menu);
    void BindRawDataExportActions(const std::string& window, QAction* csv, QAction* text, QAction* clipboard);
    void BindRawDataColumnActions(const std::string& window, QAction* showHide, QAction* reset, QAction* redraw);
    void BindRawDataEditButtons(const std::string& window, QAbstractButton* editOn, QAbstractButton* editOff);
    void BindRawDataMoreActionsButton(const std::string& window, QAbstractButton* button, QMenu* menu);
    void BindRawDataDeleteActions(const std::string& window, QAction* deleteStation, QAction* deleteAll);
    void BindRawDataExportFileActions(const std::string& window, QAction* exportQualityControl,
                                      QAction* exportPackets);
    void BindAddToSurveyActions(QAction* add, QAction* addAll, QAction* clearAll);
    // Whether a survey runs (user-interface thread), for the views whose
    // actions must not change where a running survey saves.
    void SetSurveyRunning(std::function<bool()> running);
    // Where adding to the survey and deleting raw stations say what they did
    // (the main window's status line); null: nowhere.
    void SetStatusLine(TProgressView* statusLine);
    // The current depth (metres) the time/depth grid's Add Station takes.
    void SetCurrentDepth(std::function<double()> currentDepth);

    // The raw station of the raw grid's selected row into the active survey log.
    void AddToSurvey();
    // Every raw station with a result, highest number first.
    void AddAllToSurvey();
    // The status line after Add All: how many stations were added, how many
    // unfinished readings the log held were replaced by finished ones, how
    // many the log holds were kept, and the log.
    static std::string AddAllText(const TSurveyData::TAddAllOutcome& outcome, const std::string& log);
    // The same in full sentences, for the line's tooltip.
    static std::string AddAllDetail(const TSurveyData::TAddAllOutcome& outcome, const std::string& log);
    // Asks first; anything but Yes keeps the survey.
    void ClearAllSurveyData();
    // Every raw station computed again with the current offsets.
    void ReapplyOffsets() override;

    // This presenter's views in one call on the user-interface thread, then
    // the base's survey-log views in another; the caller waits for both.
    void RefreshViews();
    void RefreshViewsForced() override;

    TRawDataGridPresenter* RawDataGrid() const { return rawGrid_.get(); }
    TMemoryGridPresenter* TimeDepthGrid() const { return timeDepthGrid_.get(); }

private:
    void Refresh(bool forced);
    void RefreshOwnViews(bool forced);
    void UpdateAddActions();
    // `detail`: the line's fuller wording, or empty.
    void SayOnStatusLine(const std::string& text, const std::string& detail = {});
    TQualityControlGridPresenter* FindQualityGrid(const std::string& window);
    void HookRawGrid(TDataGrid* grid);
    std::string StorePath() const;

    mutable TMutex mutex_;
    TSurveyData& document_;
    TSettingsManager& settings_;
    QPointer<QAction> addAction_, addAllAction_, clearAllAction_;
    std::function<bool()> surveyRunning_;
    TProgressView* statusLine_ = nullptr;
    std::function<double()> currentDepth_;
    std::map<std::string, TCompassPresenter> compassViews_;
    std::unique_ptr<TMemoryGridPresenter> timeDepthGrid_;
    std::map<std::string, TQualityControlGridPresenter> qualityGrids_;
    std::unique_ptr<TRawDataGridPresenter> rawGrid_;
    // Set while this presenter refills the raw grid: the grid re-selecting
    // its row then is no choice of the operator's.
    bool refilling_ = false;
    QObject context_;
};
