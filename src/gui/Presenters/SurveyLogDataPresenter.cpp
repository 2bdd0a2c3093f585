/*
 * Keeps one registry per kind of survey-log view, from window name to presenter, and passes the
 * windows' actions on by that name. A view has to be registered before its actions are bound,
 * because a bind call that finds no entry does nothing and is not repeated later. A refresh runs
 * as one job on the user-interface thread, grids before labels; the planning and top-down plots
 * are not part of it. mutex_ guards the four maps and is taken on the thread that does the work.
 */
#include "gui/Presenters/SurveyLogDataPresenter.h"

#include "core/Settings/DisplaySettingsEx.h"
#include "gui/Presenters/PlanningPresenter.h"
#include "gui/Presenters/SurveyLogGridPresenter.h"
#include "gui/Presenters/SurveyLogsListPresenter.h"
#include "gui/Presenters/TopDownPresenter.h"
#include "platform/UiServices.h"

namespace {

// Uses find rather than operator[], so asking for an unknown name adds no empty entry. The result
// is borrowed: the registry goes on owning the presenter, and null means the name is not there.
template <class T>
T* Lookup(const std::map<std::string, std::unique_ptr<T>>& registry, const std::string& window)
{
    const auto it = registry.find(window);
    return it == registry.end() ? nullptr : it->second.get();
}

}  // namespace

TSurveyLogDataPresenter::TSurveyLogDataPresenter(TSurveyLogs& logs, TDisplaySettingsEx& display)
    : logs_(logs), display_(display)
{
}

TSurveyLogDataPresenter::~TSurveyLogDataPresenter()
{
    TMXLock guard(mutex_);
    lists_.clear();
    grids_.clear();
    topDownViews_.clear();
    planningViews_.clear();
}

void TSurveyLogDataPresenter::AddPlanningView(const std::string& window, TPaintBox* paintBox)
{
    TMXLock guard(mutex_);
    // Checked before the presenter is made: make_unique runs ahead of emplace, so without this a
    // repeated name would build a second presenter on the paint box, only for it to be thrown
    // away.
    if (planningViews_.count(window)) return;
    planningViews_.emplace(window, std::make_unique<TPlanningPresenter>(paintBox, logs_, display_));
}

void TSurveyLogDataPresenter::AddTopDownView(const std::string& window, TPaintBox* paintBox)
{
    TMXLock guard(mutex_);
    if (topDownViews_.count(window)) return;
    topDownViews_.emplace(window, std::make_unique<TTopDownPresenter>(paintBox, logs_, display_));
}

// Each kind has its own map, so "MainWindow" can name a grid, a planning view and a top-down view
// at once; a name taken in one map is still free in the others.
void TSurveyLogDataPresenter::AddSurveyLogGrid(const std::string& window, TDataGrid* grid)
{
    TMXLock guard(mutex_);
    if (grids_.count(window)) return;
    grids_.emplace(window, std::make_unique<TSurveyLogGridPresenter>(grid, logs_, display_));
}

void TSurveyLogDataPresenter::AddActiveSurveyLabel(const std::string& window, QLabel* label)
{
    TMXLock guard(mutex_);
    // operator[] adds an empty pointer for a new name, which the next line fills. For a known name
    // the presenter is reused and only its label is set again.
    auto& entry = lists_[window];
    if (!entry) entry = std::make_unique<TSurveyLogsListPresenter>(logs_);
    entry->SetLabel(window, label);
}

// Like the two finders below it takes no lock, so callers hold mutex_ while they look up and use
// the pointer.
TSurveyLogGridPresenter* TSurveyLogDataPresenter::FindSurveyLogGrid(const std::string& window) const
{
    return Lookup(grids_, window);
}

TPlanningPresenter* TSurveyLogDataPresenter::FindPlanningView(const std::string& window) const
{
    return Lookup(planningViews_, window);
}

TTopDownPresenter* TSurveyLogDataPresenter::FindTopDownView(const std::string& window) const
{
    return Lookup(topDownViews_, window);
}

void TSurveyLogDataPresenter::BindSurveyLogExportActions(const std::string& window, QAction* csv, QAction* text,
                                                         QAction* clipboard)
{
    TMXLock guard(mutex_);
    if (auto* grid = FindSurveyLogGrid(window)) grid->BindExportItems(csv, text, clipboard);
}

void TSurveyLogDataPresenter::BindSurveyLogColumnActions(const std::string& window, QAction* showHide,
                                                         QAction* reset, QAction* redraw)
{
    TMXLock guard(mutex_);
    if (auto* grid = FindSurveyLogGrid(window)) grid->BindColumnItems(showHide, reset, redraw);
}

void TSurveyLogDataPresenter::BindSurveyLogEditButtons(const std::string& window, QAbstractButton* editOn,
                                                       QAbstractButton* editOff)
{
    TMXLock guard(mutex_);
    if (auto* grid = FindSurveyLogGrid(window)) grid->BindEditButtons(editOn, editOff);
}

void TSurveyLogDataPresenter::BindSurveyLogMoreActionsButton(const std::string& window, QAbstractButton* button,
                                                             QMenu* menu)
{
    TMXLock guard(mutex_);
    if (auto* grid = FindSurveyLogGrid(window)) grid->BindMoreActionsButton(button, menu);
}

void TSurveyLogDataPresenter::BindSurveyLogDeleteActions(const std::string& window, QAction* deleteStation,
                                                         QAction* deleteAll)
{
    TMXLock guard(mutex_);
    if (auto* grid = FindSurveyLogGrid(window)) grid->BindDeleteActions(deleteStation, deleteAll);
}

void TSurveyLogDataPresenter::BindPlanningZoomActions(const std::string& window, QWidget* form, QAction* zoomIn,
                                                      QAction* zoomOut, QAction* zoomInSmall, QAction* zoomOutSmall)
{
    TMXLock guard(mutex_);
    if (auto* view = FindPlanningView(window)) {
        // One lookup serves both calls, so the form's mouse wheel and the four zoom actions reach
        // the same view.
        view->BindMouseWheel(form);
        view->BindZoomActions(zoomIn, zoomOut, zoomInSmall, zoomOutSmall);
    }
}

void TSurveyLogDataPresenter::BindPlanningReport(const std::string& window, TReportDocument& report)
{
    TMXLock guard(mutex_);
    // Without a planning view under the name the report is left as it came.
    if (auto* view = FindPlanningView(window)) view->BindReport(report);
}

void TSurveyLogDataPresenter::BindPlanningViewActions(const std::string& window, QAction* northEast,
                                                      QAction* leftMd)
{
    TMXLock guard(mutex_);
    if (auto* view = FindPlanningView(window)) view->BindViewActions(northEast, leftMd);
}

void TSurveyLogDataPresenter::BindPlanningMoreActionsButton(const std::string& window, QAbstractButton* button,
                                                            QMenu* menu)
{
    TMXLock guard(mutex_);
    if (auto* view = FindPlanningView(window)) view->BindMoreActionsButton(button, menu);
}

void TSurveyLogDataPresenter::BindTopDownStationActions(const std::string& window, QAction* next,
                                                        QAction* previous)
{
    TMXLock guard(mutex_);
    if (auto* view = FindTopDownView(window)) view->BindStationActions(next, previous);
}

void TSurveyLogDataPresenter::BindTopDownCenterActions(const std::string& window, QAction* onStation,
                                                       QAction* onAll)
{
    TMXLock guard(mutex_);
    if (auto* view = FindTopDownView(window)) view->BindCenterActions(onStation, onAll);
}

void TSurveyLogDataPresenter::RefreshViews() { Refresh(false); }

void TSurveyLogDataPresenter::RefreshViewsForced() { Refresh(true); }

// The caller must not hold mutex_, since it waits while the two steps below take it on the
// user-interface thread. Each step locks for itself, so the mutex is free for a moment between
// grids and labels.
void TSurveyLogDataPresenter::Refresh(bool forced)
{
    // Refused only while the program shuts down, when no view needs it.
    (void)qvp::RunOnUiThread([this, forced] {
        RefreshSurveyLogGrids(forced);
        RefreshSurveyLogsLists();
    });
}

void TSurveyLogDataPresenter::RefreshSurveyLogGrids(bool forced)
{
    TMXLock guard(mutex_);
    for (auto& [window, grid] : grids_) grid->Refresh(forced);
}

void TSurveyLogDataPresenter::RefreshSurveyLogsLists()
{
    TMXLock guard(mutex_);
    // Update takes no forced flag: it is called on each refresh, also when the grids find nothing
    // to refill.
    for (auto& [window, list] : lists_) list->Update();
}
