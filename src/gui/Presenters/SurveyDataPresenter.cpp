/*
 * Builds the presenters behind the compass views and the grids, hands the windows' controls on to
 * them, and runs the commands that add raw stations to the survey log or clear the survey. A
 * window registers a grid before binding controls to it, since a bind that finds no grid is
 * dropped and not replayed; the depth source, the running query and the status line are remembered
 * and may come before or after. Commands change the document under mutex_, release it, then
 * refresh the views; the adding ones report on the status line last.
 */
#include "gui/Presenters/SurveyDataPresenter.h"

#include <string>
#include <utility>

#include <QItemSelectionModel>

#include "core/DataModels/RawStations.h"
#include "core/DataModels/SurveyData.h"
#include "core/Settings/OptionSettings.h"
#include "core/Settings/SettingsManager.h"
#include "core/SurveyLogs/SurveyLogs.h"
#include "core/ViewFramework/ProgressView.h"
#include "core/ViewFramework/UserResponse.h"
#include "gui/Presenters/MemoryGridPresenter.h"
#include "gui/Presenters/RawDataGridPresenter.h"
#include "gui/QtPlatform/ActionBinding.h"
#include "gui/QtPlatform/DataGrid.h"
#include "platform/MessageBoxCodes.h"
#include "platform/UiServices.h"

// The base and the grids keep using the document and the settings, so both must outlive this
// presenter. The arguments are used for the base rather than document_ and settings_, because the
// base is built before those members.
TSurveyDataPresenter::TSurveyDataPresenter(TSurveyData& document, TSettingsManager& settings)
    : TSurveyLogDataPresenter(*document.GetSurveyLogs(), settings.GetDisplaySettings()), document_(document),
      settings_(settings)
{
}

TSurveyDataPresenter::~TSurveyDataPresenter()
{
    // Each grid writes its column layout as it goes.
    TMXLock guard(mutex_);
    rawGrid_.reset();
    qualityGrids_.clear();
    timeDepthGrid_.reset();
    compassViews_.clear();
}

std::string TSurveyDataPresenter::StorePath() const { return settings_.IniFilePath(); }

void TSurveyDataPresenter::AddCompassView(const std::string& window, TPaintBox* paintBox)
{
    TMXLock guard(mutex_);
    // try_emplace builds the presenter inside the map node and only when the name is new, so a
    // repeated registration makes no second presenter for the paint box.
    compassViews_.try_emplace(window, paintBox, settings_.GetDisplaySettings());
}

void TSurveyDataPresenter::SetSurveyRunning(std::function<bool()> running)
{
    TMXLock guard(mutex_);
    surveyRunning_ = std::move(running);
    if (timeDepthGrid_) timeDepthGrid_->SetSurveyRunning(surveyRunning_);
}

bool TSurveyDataPresenter::AddTimeDepthGrid(const std::string& window, TDataGrid* grid)
{
    TMXLock guard(mutex_);
    if (timeDepthGrid_) return false;
    timeDepthGrid_ = std::make_unique<TMemoryGridPresenter>(grid, *document_.GetTimeDepthLog(), settings_,
                                                            document_.FileOwnership());
    // The running query and the depth source may have been set before the grid existed. If not,
    // empty functions are passed now and the setters hand over the real ones later.
    timeDepthGrid_->SetSurveyRunning(surveyRunning_);
    timeDepthGrid_->SetColumnStateStore(StorePath(), window + TimeDepthGridKey);
    timeDepthGrid_->SetCurrentDepth(currentDepth_);
    timeDepthGrid_->SetupGrid();  // now with the stored layout
    return true;
}

void TSurveyDataPresenter::AddQualityControlGrid(const std::string& window, TDataGrid* grid)
{
    TMXLock guard(mutex_);
    const auto [it, added] = qualityGrids_.try_emplace(window, grid, *document_.GetSurveyLogs(), settings_);
    if (!added) return;
    it->second.SetColumnStateStore(StorePath(), window + QualityGridKey);
    it->second.SetupGrid();
}

bool TSurveyDataPresenter::AddRawDataGrid(const std::string& window, TDataGrid* grid)
{
    TMXLock guard(mutex_);
    if (rawGrid_) return false;
    rawGrid_ = std::make_unique<TRawDataGridPresenter>(grid, *document_.GetRawStations(),
                                                       settings_.GetSurveySettings(), settings_.GetDisplaySettings());
    rawGrid_->SetColumnStateStore(StorePath(), window + RawDataGridKey);
    rawGrid_->SetStatusLine(statusLine_);
    rawGrid_->SetupGrid();
    // The hook comes last: QAbstractItemView::setModel installs a new selection model, so a
    // connection made before the model is set would stay on the old one.
    HookRawGrid(grid);
    return true;
}

void TSurveyDataPresenter::HookRawGrid(TDataGrid* grid)
{
    if (!grid) return;
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, &context_,
                     [this](const QModelIndex& current) {
                         // Tested before the lock is asked for, because RefreshOwnViews holds
                         // mutex_ while refilling_ is set. An invalid index means that no row is
                         // current.
                         if (refilling_ || !current.isValid()) return;
                         int number = -1;
                         {
                             TMXLock guard(mutex_);
                             // Qt counts rows from 0 while ItemIndexOfRow is asked with rows from
                             // 1, so the top row, 0, is passed as 1.
                             if (rawGrid_) number = rawGrid_->ItemIndexOfRow(current.row() + 1);
                         }
                         if (number == -1) return;
                         document_.ShowStationOnCompass(number);
                         TMXLock guard(mutex_);
                         for (auto& [window, view] : compassViews_) view.Paint();
                     });
    QObject::connect(grid, &QAbstractItemView::doubleClicked, &context_, [this] {
        // addAction_ is read at the click, so the action may be bound after the grid was hooked.
        // It is a QPointer and turns null when the action is deleted.
        if (addAction_) addAction_->trigger();
    });
}

// Takes no lock, so the caller holds mutex_. The pointer is borrowed from the map, whose entries
// stay until the destructor clears them.
TQualityControlGridPresenter* TSurveyDataPresenter::FindQualityGrid(const std::string& window)
{
    const auto it = qualityGrids_.find(window);
    return it == qualityGrids_.end() ? nullptr : &it->second;
}

void TSurveyDataPresenter::BindTimeDepthExportActions(const std::string&, QAction* csv, QAction* text,
                                                      QAction* clipboard)
{
    TMXLock guard(mutex_);
    if (timeDepthGrid_) timeDepthGrid_->BindExportItems(csv, text, clipboard);
}

void TSurveyDataPresenter::BindTimeDepthColumnActions(const std::string&, QAction* showHide, QAction* reset,
                                                      QAction* redraw)
{
    TMXLock guard(mutex_);
    if (timeDepthGrid_) timeDepthGrid_->BindColumnItems(showHide, reset, redraw);
}

void TSurveyDataPresenter::BindTimeDepthEditButtons(const std::string&, QAbstractButton* editOn,
                                                    QAbstractButton* editOff)
{
    TMXLock guard(mutex_);
    if (timeDepthGrid_) timeDepthGrid_->BindEditButtons(editOn, editOff);
}

void TSurveyDataPresenter::BindTimeDepthMoreActionsButton(const std::string&, QAbstractButton* button, QMenu* menu)
{
    TMXLock guard(mutex_);
    if (timeDepthGrid_) timeDepthGrid_->BindMoreActionsButton(button, menu);
}

void TSurveyDataPresenter::BindTimeDepthStationActions(const std::string&, QAction* add, QAction* remove,
                                                       QAction* load, QAction* save)
{
    TMXLock guard(mutex_);
    if (timeDepthGrid_) timeDepthGrid_->BindStationActions(add, remove, load, save);
}

void TSurveyDataPresenter::BindQualityControlExportActions(const std::string& window, QAction* csv, QAction* text,
                                                           QAction* clipboard)
{
    TMXLock guard(mutex_);
    // The name must match the registered one exactly, so a window's actions reach only that
    // window's quality grid.
    if (auto* grid = FindQualityGrid(window)) grid->BindExportItems(csv, text, clipboard);
}

void TSurveyDataPresenter::BindQualityControlColumnActions(const std::string& window, QAction* showHide,
                                                           QAction* reset, QAction* redraw)
{
    TMXLock guard(mutex_);
    if (auto* grid = FindQualityGrid(window)) grid->BindColumnItems(showHide, reset, redraw);
}

void TSurveyDataPresenter::BindQualityControlMoreActionsButton(const std::string& window, QAbstractButton* button,
                                                               QMenu* menu)
{
    TMXLock guard(mutex_);
    if (auto* grid = FindQualityGrid(window)) grid->BindMoreActionsButton(button, menu);
}

void TSurveyDataPresenter::BindRawDataExportActions(const std::string&, QAction* csv, QAction* text,
                                                    QAction* clipboard)
{
    TMXLock guard(mutex_);
    if (rawGrid_) rawGrid_->BindExportItems(csv, text, clipboard);
}

void TSurveyDataPresenter::BindRawDataColumnActions(const std::string&, QAction* showHide, QAction* reset,
                                                    QAction* redraw)
{
    TMXLock guard(mutex_);
    if (rawGrid_) rawGrid_->BindColumnItems(showHide, reset, redraw);
}

void TSurveyDataPresenter::BindRawDataEditButtons(const std::string&, QAbstractButton* editOn,
                                                  QAbstractButton* editOff)
{
    TMXLock guard(mutex_);
    if (rawGrid_) rawGrid_->BindEditButtons(editOn, editOff);
}

void TSurveyDataPresenter::BindRawDataMoreActionsButton(const std::string&, QAbstractButton* button, QMenu* menu)
{
    TMXLock guard(mutex_);
    if (rawGrid_) rawGrid_->BindMoreActionsButton(button, menu);
}

void TSurveyDataPresenter::BindRawDataDeleteActions(const std::string&, QAction* deleteStation, QAction* deleteAll)
{
    TMXLock guard(mutex_);
    if (rawGrid_) rawGrid_->BindDeleteActions(deleteStation, deleteAll);
}

void TSurveyDataPresenter::BindRawDataExportFileActions(const std::string&, QAction* exportQualityControl,
                                                        QAction* exportPackets)
{
    TMXLock guard(mutex_);
    if (rawGrid_) rawGrid_->BindExportFileActions(exportQualityControl, exportPackets);
}

void TSurveyDataPresenter::BindAddToSurveyActions(QAction* add, QAction* addAll, QAction* clearAll)
{
    TMXLock guard(mutex_);
    // Kept besides the handlers: the refresh enables and disables the actions through these
    // pointers, and a double click on the raw grid triggers the first.
    addAction_ = add;
    addAllAction_ = addAll;
    clearAllAction_ = clearAll;
    BindActionTo(add, "A&dd To Survey", &context_, [this] { AddToSurvey(); });
    BindActionTo(addAll, "Add A&ll To Survey", &context_, [this] { AddAllToSurvey(); });
    BindActionTo(clearAll, "&Clear All Survey Data", &context_, [this] { ClearAllSurveyData(); });
}

void TSurveyDataPresenter::SetStatusLine(TProgressView* statusLine)
{
    TMXLock guard(mutex_);
    // A plain pointer that this class does not own, so the line must outlive its use here or be
    // replaced by null first.
    statusLine_ = statusLine;
    if (rawGrid_) rawGrid_->SetStatusLine(statusLine);
}

void TSurveyDataPresenter::SetCurrentDepth(std::function<double()> currentDepth)
{
    TMXLock guard(mutex_);
    currentDepth_ = std::move(currentDepth);
    if (timeDepthGrid_) timeDepthGrid_->SetCurrentDepth(currentDepth_);
}

void TSurveyDataPresenter::SayOnStatusLine(const std::string& text, const std::string& detail)
{
    TProgressView* statusLine = nullptr;
    {
        // Only the pointer is copied under the lock. Were mutex_ held while Finish waits for the
        // user-interface thread, that thread could be waiting for mutex_ in RefreshOwnViews, and
        // neither would go on.
        TMXLock guard(mutex_);
        statusLine = statusLine_;
    }
    // Outside the lock: the line waits for the user-interface thread.
    if (statusLine) statusLine->Finish(text, detail);
}

void TSurveyDataPresenter::AddToSurvey()
{
    int number = -1;
    bool added = false;
    std::string log;
    {
        // Selection, adding and log name are taken in one locked step so that they belong
        // together. The block ends before RefreshViews, which waits for the user-interface thread
        // to take the same mutex.
        TMXLock guard(mutex_);
        number = rawGrid_ ? rawGrid_->CurrentItemIndex() : -1;
        if (number != -1) added = document_.AddStationToSurveyLog(number);
        log = document_.GetSurveyLogs()->GetActiveSurveyLogName();
    }
    RefreshViews();
    // -1 stands for no selected station or no raw grid. added is false then too, so this case is
    // tested first to tell it from a station the document did not add.
    if (number == -1) SayOnStatusLine("No raw station selected: nothing added to the survey.");
    else if (added) SayOnStatusLine("Raw station " + std::to_string(number) + " added to survey log \"" + log + "\".");
    else SayOnStatusLine("Raw station " + std::to_string(number) + " not added to the survey.");
}

void TSurveyDataPresenter::AddAllToSurvey()
{
    TSurveyData::TAddAllOutcome outcome;
    std::string log;
    {
        TMXLock guard(mutex_);
        outcome = document_.AddAllStationsToSurveyLog();
        log = document_.GetSurveyLogs()->GetActiveSurveyLogName();
    }
    RefreshViews();
    SayOnStatusLine(AddAllText(outcome, log), AddAllDetail(outcome, log));
}

std::string TSurveyDataPresenter::AddAllText(const TSurveyData::TAddAllOutcome& outcome, const std::string& log)
{
    // The counts first and short: the status line is half the window wide,
    // and a long log name must not push them out of view.
    std::string text = std::to_string(outcome.Added) + " added";
    // Parts with a zero count are left out: 5 added, 2 upgraded and 0 kept for log Main gives: 5
    // added, 2 unfinished replaced: survey log "Main".
    if (outcome.Upgraded > 0) text += ", " + std::to_string(outcome.Upgraded) + " unfinished replaced";
    if (outcome.Kept > 0) text += ", " + std::to_string(outcome.Kept) + " kept";
    return text + ": survey log \"" + log + "\".";
}

std::string TSurveyDataPresenter::AddAllDetail(const TSurveyData::TAddAllOutcome& outcome, const std::string& log)
{
    // With 1 added, 0 upgraded and 3 kept for log Main the result is: 1 raw station added to
    // survey log "Main", 3 kept as the log holds them. A count of 0 added takes the plural.
    std::string text = std::to_string(outcome.Added) + (outcome.Added == 1 ? " raw station" : " raw stations") +
                       " added to survey log \"" + log + "\"";
    if (outcome.Upgraded > 0)
        text += ", " + std::to_string(outcome.Upgraded) + " unfinished replaced by a finished reading";
    if (outcome.Kept > 0)
        text += ", " + std::to_string(outcome.Kept) + " kept as the log holds " + (outcome.Kept == 1 ? "it" : "them");
    return text + ".";
}

void TSurveyDataPresenter::ClearAllSurveyData()
{
    // A slip here would cost the survey in the program; its file is kept:
    // no save replaces it unasked once the data no longer holds all of it.
    TUserResponse ask;
    // DefaultButton2 makes No the default, so pressing Enter without reading keeps the survey.
    if (ask.Ask("Clear All Survey Data",
                "Clear every raw station, survey log and time/depth entry of this survey?",
                qvp::mb::YesNo | qvp::mb::IconQuestion | qvp::mb::DefaultButton2) != qvp::answer::Yes)
        return;
    {
        TMXLock guard(mutex_);
        document_.ClearAll();
    }
    RefreshViewsForced();
}

void TSurveyDataPresenter::ReapplyOffsets()
{
    TMXLock guard(mutex_);
    document_.ReapplySettings();
}

void TSurveyDataPresenter::RefreshViews() { Refresh(false); }

void TSurveyDataPresenter::RefreshViewsForced() { Refresh(true); }

// The caller must not hold mutex_: it waits here while RefreshOwnViews takes that mutex on the
// user-interface thread.
void TSurveyDataPresenter::Refresh(bool forced)
{
    // Refused only while the program shuts down, when no view needs it.
    (void)qvp::RunOnUiThread([this, forced] { RefreshOwnViews(forced); });
    // The base's name is spelled out because this class has its own versions of both methods, and
    // they call Refresh; without it the call would come back here without end.
    if (forced)
        TSurveyLogDataPresenter::RefreshViewsForced();
    else
        TSurveyLogDataPresenter::RefreshViews();
}

void TSurveyDataPresenter::UpdateAddActions()
{
    const bool stations = document_.GetRawStations()->GetCount() > 0;
    if (addAction_) addAction_->setEnabled(stations);
    if (addAllAction_) addAllAction_->setEnabled(stations);
}

void TSurveyDataPresenter::RefreshOwnViews(bool forced)
{
    TMXLock guard(mutex_);
    UpdateAddActions();
    // Clear All follows the whole document, not the raw stations alone, so it can be enabled while
    // the two Add actions are not.
    if (clearAllAction_) clearAllAction_->setEnabled(document_.HasData());
    for (auto& [window, view] : compassViews_) view.Paint();
    if (timeDepthGrid_) timeDepthGrid_->Refresh(forced);
    for (auto& [window, grid] : qualityGrids_) grid.Refresh(forced);
    if (rawGrid_) {
        // Refilling can make the grid select its row again, which fires currentRowChanged during
        // this call. The flag turns that handler back before it moves the compass or asks for
        // mutex_, held here.
        refilling_ = true;
        rawGrid_->Refresh(forced);
        refilling_ = false;
    }
    // The raw stations are counted again so that the Add actions match what is there after the
    // refill.
    UpdateAddActions();
}
