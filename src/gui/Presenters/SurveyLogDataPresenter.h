#pragma once
// The registry of the survey-log views the windows show, keyed by the
// registering window's name ("MainWindow", "SurveyLogsView"): planning and
// top-down plots, survey-log grids and active-survey labels. It makes and
// owns each view's presenter (held at a fixed address, since the presenter
// has hooked its control's events), binds the window's actions and buttons
// to it, and refreshes the grids and labels on the user-interface thread.
//
// Registering and binding run on the user-interface thread; the refreshes
// may be called from any thread. Its mutex is its own: it never calls into
// a derived class.
#include <map>
#include <memory>
#include <string>

#include "core/common/MXLock.h"

class QAbstractButton;
class QAction;
class QLabel;
class QMenu;
class QWidget;
class TDataGrid;
class TDisplaySettingsEx;
class TPaintBox;
class TPlanningPresenter;
struct TReportDocument;
class TSurveyLogGridPresenter;
class TSurveyLogs;
class TSurveyLogsListPresenter;
class TTopDownPresenter;

class TSurveyLogDataPresenter {
public:
    TSurveyLogDataPresenter(TSurveyLogs& logs, TDisplaySettingsEx& display);
    TSurveyLogDataPresenter(const TSurveyLogDataPresenter&) = delete;
    TSurveyLogDataPresenter& operator=(const TSurveyLogDataPresenter&) = delete;
    ~TSurveyLogDataPresenter();

    // The first registration of a kind under a name stays; later ones are ignored.
    void AddPlanningView(const std::string& window, TPaintBox* paintBox);
    void AddTopDownView(const std::string& window, TPaintBox* paintBox);
    void AddSurveyLogGrid(const std::string& window, TDataGrid* grid);
    // A later label under the same name replaces the earlier one.
    void AddActiveSurveyLabel(const std::string& window, QLabel* label);

    // Each does nothing when no view of its kind is registered under the name.
    void BindSurveyLogExportActions(const std::string& window, QAction* csv, QAction* text, QAction* clipboard);
    void BindSurveyLogColumnActions(const std::string& window, QAction* showHide, QAction* reset, QAction* redraw);
    void BindSurveyLogEditButtons(const std::string& window, QAbstractButton* editOn, QAbstractButton* editOff);
    void BindSurveyLogMoreActionsButton(const std::string& window, QAbstractButton* button, QMenu* menu);
    void BindSurveyLogDeleteActions(const std::string& window, QAction* deleteStation, QAction* deleteAll);
    void BindPlanningZoomActions(const std::string& window, QWidget* form, QAction* zoomIn, QAction* zoomOut,
                                 QAction* zoomInSmall, QAction* zoomOutSmall);
    void BindPlanningViewActions(const std::string& window, QAction* northEast, QAction* leftMd);
    void BindPlanningMoreActionsButton(const std::string& window, QAbstractButton* button, QMenu* menu);
    // The report's pictures are painted by the planning view registered under
    // the name, which must outlive the report's layouts.
    void BindPlanningReport(const std::string& window, TReportDocument& report);
    void BindTopDownStationActions(const std::string& window, QAction* next, QAction* previous);
    void BindTopDownCenterActions(const std::string& window, QAction* onStation, QAction* onAll);

    // The grids (refilled only when the logs changed, unless forced) and then
    // the labels, in one call on the user-interface thread; the caller waits.
    void RefreshViews();
    void RefreshViewsForced();

private:
    void Refresh(bool forced);
    void RefreshSurveyLogGrids(bool forced);
    void RefreshSurveyLogsLists();
    TSurveyLogGridPresenter* FindSurveyLogGrid(const std::string& window) const;
    TPlanningPresenter* FindPlanningView(const std::string& window) const;
    TTopDownPresenter* FindTopDownView(const std::string& window) const;

    mutable TMutex mutex_;
    TSurveyLogs& logs_;
    TDisplaySettingsEx& display_;
    std::map<std::string, std::unique_ptr<TPlanningPresenter>> planningViews_;
    std::map<std::string, std::unique_ptr<TTopDownPresenter>> topDownViews_;
    std::map<std::string, std::unique_ptr<TSurveyLogGridPresenter>> grids_;
    std::map<std::string, std::unique_ptr<TSurveyLogsListPresenter>> lists_;
};
