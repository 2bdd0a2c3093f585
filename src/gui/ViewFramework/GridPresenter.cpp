/*
 * Drives a data grid for a presenter: it answers the grid's callbacks, sets up columns, refreshes
 * rows, and runs the export, column and edit-mode commands. `SetColumnStateStore` comes first,
 * then `SetupGrid`, which restores the saved layout and ends in a `Refresh`; the destructor saves
 * the layout again. `RowMap` ties grid rows to model items, which lets `Refresh` keep the
 * selection and scroll position when rows move. Row 0 is the header throughout, and -1 stands for
 * no row or no item.
 */
#include "gui/ViewFramework/GridPresenter.h"

#include <algorithm>
#include <exception>

#include <QRegularExpression>
#include <QTimer>

#include "core/Logging/LogManager.h"
#include "core/Stations/BaseStation.h"
#include "core/ViewFramework/FileSelect.h"
#include "core/ViewFramework/UserResponse.h"
#include "core/common/ChangeStamp.h"
#include "core/common/IniFile.h"
#include "gui/QtPlatform/ActionBinding.h"
#include "platform/MessageBoxCodes.h"

namespace {

// Paths this short ("", "C:\") name no file to keep the layout in.
constexpr std::size_t MinStorePathLength = 4;
// First id given out in `BindEditButtons`: with both buttons present, "Edit On" gets 9995 and
// "Edit Off" 9996.
constexpr int EditButtonGroup = 9995;

// The match covers the whole text only because the callers pass patterns built with
// `anchoredPattern`; a plain pattern would also match a part of the text.
bool MatchesWhole(const QRegularExpression& pattern, const std::string& text)
{
    return pattern.match(QString::fromStdString(text)).hasMatch();
}

}  // namespace

TGridPresenter::TGridPresenter(TDataGrid* grid) : grid_(grid)
{
    InstallHandlers();
    CreatePicker();
}

// The copy shares the grid and the layout store, but the update tracker starts afresh. Handlers
// and picker are made anew because the handlers capture `this` and must not point at the presenter
// copied from.
TGridPresenter::TGridPresenter(const TGridPresenter& copy)
    : TPresenterUpdateTracker(), grid_(copy.grid_), columnStateFile_(copy.columnStateFile_),
      columnStateKey_(copy.columnStateKey_)
{
    InstallHandlers();
    CreatePicker();
}

TGridPresenter::~TGridPresenter()
{
    // The handlers capture `this`, so they must leave the grid before the presenter is gone.
    if (grid_) grid_->ClearHandlers(this);
    delete picker_;
    if (grid_ && columnStateFile_.size() >= MinStorePathLength) {
        try {
            // An exception leaving a destructor would end the program, so a failed write is
            // swallowed here.
            TIniFile(columnStateFile_).WriteString(ColumnStatesSection, columnStateKey_, grid_->ColumnStatesToString());
        } catch (const std::exception&) {
            // The layout is a convenience; the grid works without it.
        }
    }
}

void TGridPresenter::InstallHandlers()
{
    if (!grid_) return;
    TDataGrid::THandlers h;
    // The callbacks do not agree on argument order: this one takes row then column,
    // `CanSelectCell` below takes column then row. Both are integers, so a mix-up compiles.
    h.CanEditCell = [this](int row, int column) {
        if (row == 0 || !CanEditRow(row)) return false;
        bool editable = false;
        return CanEditColumn(column, editable) && editable;
    };
    // In row-select mode any row below the header can be selected; otherwise only cells in an
    // editable row and column can.
    h.CanSelectCell = [this](int column, int row) {
        if (row == 0) return false;
        if (grid_->Options() & TDataGrid::RowSelect) return true;
        if (!CanEditRow(row)) return false;
        bool editable = false;
        CanEditColumn(column, editable);
        return editable;
    };
    h.GetEditorType = [this](int column, int row, TDataGrid::EEditorType& editor) {
        GetEditorType(grid_, column, row, editor);
    };
    h.GetEditText = [this](int column, int row, std::string& text) { GetEditText(grid_, column, row, text); };
    h.CellValidate = [this](int column, int row, std::string& text, bool& valid) {
        ValidateCell(grid_, column, row, text, valid);
    };
    // `Refresh` turns back while the editor is open, so the rows catch up once editing ends.
    h.EditingDone = [this] { Refresh(false); };
    h.GetAlignment = [this](int row, int column) { return CellAlignment(row, column); };
    h.GetCellColor = [this](int row, int column, TDataGrid::TDrawState state, QBrush& brush, QFont& font) {
        GetCellColor(grid_, row, column, state, brush, font);
    };
    h.WriteRow = [this](int row) { WriteRow(row); };
    // Filled from the event loop, not inside the showing: a page switch
    // holds its widgets' updates off while it shows them.
    h.Shown = [this] {
        // `held_` is tested again inside the timer because another refresh may have filled the
        // grid in the meantime. With `context_` as receiver, the pending call is dropped when the
        // presenter goes.
        if (held_) QTimer::singleShot(0, &context_, [this] {
                if (held_) Refresh(false);
            });
    };
    grid_->SetHandlers(this, std::move(h));
}

void TGridPresenter::CreatePicker()
{
    if (!grid_) return;
    picker_ = new TGridColumnPicker(grid_->window(), grid_);
    picker_->SetCaption(QStringLiteral("Drag here to hide columns..."));
}

// Only records the place. `SetupGrid` reads from it, so a store set after that call has no effect
// on the layout already shown, though the destructor will write to it.
void TGridPresenter::SetColumnStateStore(const std::string& path, const std::string& key)
{
    columnStateFile_ = path;
    columnStateKey_ = key;
}

void TGridPresenter::SetupGrid()
{
    if (!grid_) return;
    grid_->SetSelectionMixing(true, 50);
    grid_->SetWheelIncrement(5);
    grid_->SetOptions(TDataGrid::ColSizing | TDataGrid::ColMoving | TDataGrid::RowSelect);
    grid_->SetFocusRectHidden(true);

    grid_->ClearColumnHeaders();
    grid_->SetColumnCount(static_cast<int>(Headers.size()));
    grid_->SetColumnHeaders(Headers);

    // The default order and widths are set first, so they remain when no stored layout is found or
    // the stored one does not fit.
    grid_->ResetColumnOrder();
    grid_->AutoSizeColumns(columnMargin_);

    if (columnStateFile_.size() >= MinStorePathLength) {
        try {
            const std::string states =
                TIniFile(columnStateFile_).ReadString(ColumnStatesSection, columnStateKey_, std::string());
            if (!states.empty()) (void)grid_->StringToColumnStates(states);  // a layout that does not fit is ignored
        } catch (const std::exception&) {
        }
    }

    // The picker reads the grid after the layout is restored, so that it starts from the columns
    // as they now stand.
    if (picker_) picker_->InitFromGrid();
    // Two rows are the header and one data row, which is then selected.
    grid_->SetRowCount(2);
    grid_->SetSelectedRow(1);
    // The rows shown so far are gone, so the next refresh must refill them
    // even when the model did not change.
    MarkStale();
    Refresh(false);
}

// Headers and menu items are brought up to date even when the rows cannot be. The row part stops
// while an editor is open, so that a fill cannot move rows under it, and is put off while a
// fill-when-shown grid is hidden.
void TGridPresenter::Refresh(bool force)
{
    UpdateHeaders();
    UpdateMenuItems();
    if (!grid_ || grid_->IsEditorActive()) return;
    // A window opened on demand costs nothing while it is not open.
    if (grid_->IsFilledWhenShown() && !grid_->isVisible()) {
        // A force is remembered across held calls: `Refresh(true)` followed by `Refresh(false)`
        // while hidden still gives one forced fill when the grid is shown.
        held_ = true;
        heldForced_ = heldForced_ || force;
        return;
    }
    force = force || heldForced_;
    held_ = heldForced_ = false;

    const int selected = grid_->SelectedRow();
    const int selectedItem = ItemIndexOfRow(selected);
    // Where the view stands: at the top it follows the newest rows (they
    // go on top), scrolled away it keeps the row the operator looks at.
    const int topRow = grid_->TopRow();
    // Looked up before the fill, while `RowMap` still describes the old rows. If row 12 is on top
    // and three rows are added above it, its item is found at row 15 and the view moves there.
    const int topItem = ItemIndexOfRow(topRow);
    grid_->SetSelectedRow(-1);
    const bool fill = force || IsUpdateNeeded();
    if (fill) {
        // Stamped before the fill: a change made while it runs is caught next time.
        const std::uint64_t fillStart = NextChangeStamp();
        // `forced_` is set only around `UpdateGrid`, which takes no argument and can read from it
        // whether the fill was forced.
        forced_ = force;
        UpdateGrid();
        forced_ = false;
        MarkUpdated(fillStart);
    }
    // The selection stays with its station when a fill moved the rows (new
    // stations go on top): a deletion or an "add to survey" must not hit the
    // station that took its row.
    const int moved = fill && selectedItem != -1 ? RowOfItem(selectedItem) : -1;
    // With the selected item in row 3 and two new rows on top, row 5 is selected. If no fill ran
    // or the item is gone, the old row number is used while it is still in range; failing that,
    // nothing stays selected.
    if (moved != -1)
        grid_->SetSelectedRow(moved);
    else if (selected > 0 && selected < grid_->RowCount())
        grid_->SetSelectedRow(selected);
    // Selecting scrolled the selected row into view, which must not push the
    // newest rows out of it.
    if (topRow <= 1)
        grid_->SetTopRow(1);
    else if (const int top = RowOfItem(topItem); top != -1)
        grid_->SetTopRow(top);
    grid_->viewport()->update();
}

// Leaves the header and one blank data row. That row survives the resize with its old contents, so
// text, colour and progress are wiped cell by cell. `RowMap` is not touched here.
void TGridPresenter::ClearRows()
{
    if (!grid_) return;
    grid_->SetRowCount(2);
    for (int column = 0; column < grid_->ColumnCount(); ++column) {
        grid_->SetCell(column, 1, std::string());
        grid_->SetCellColour(column, 1, QColor());
        grid_->RemoveCellProgress(column, 1);
    }
}

int TGridPresenter::ItemIndexOfRow(int row) const
{
    if (row == 0) return -1;
    const auto it = RowMap.find(row);
    return it == RowMap.end() ? -1 : it->second;
}

// Searches `RowMap` by value, since it is keyed by row; the cost grows with the number of rows.
// `Refresh` may pass -1, which gives -1 back as long as no row is mapped to it.
int TGridPresenter::RowOfItem(int item) const
{
    const auto it =
        std::find_if(RowMap.begin(), RowMap.end(), [item](const auto& row) { return row.second == item; });
    return it == RowMap.end() ? -1 : it->first;
}

int TGridPresenter::CurrentItemIndex() const { return grid_ ? ItemIndexOfRow(grid_->SelectedRow()) : -1; }

// "12.5 m" gives "12.5". Without a space `find` returns `npos`, and `substr` then keeps the whole
// text.
std::string TGridPresenter::StripUnit(const std::string& text) { return text.substr(0, text.find(' ')); }

std::string TGridPresenter::HeaderWithUnit(const std::string& title, const std::string& unit)
{
    return title + " (" + unit + ")";
}

// A station at `DeepestDepth` formats the sample text, so the reserved width follows the precision
// and units asked for.
void TGridPresenter::KeepDepthsWhole(int column, int precision, bool metric)
{
    if (!grid_) return;
    TBaseStation deepest;
    deepest.SetDepth(DeepestDepth);
    grid_->SetWidestNumber(column, deepest.GetDepthText(precision, metric, false), columnMargin_);
}

// True only when the header text really changed, so a caller can tell a new unit from a repeated
// call.
bool TGridPresenter::SetHeaderWithUnit(int column, const std::string& title, const std::string& unit)
{
    const std::string header = HeaderWithUnit(title, unit);
    if (!grid_ || grid_->Cell(column, 0) == header) return false;
    grid_->SetCell(column, 0, header);
    return true;
}

// An empty `dipSign` selects the plain title; otherwise the sign is appended to `dipTitle` as it
// stands, so any space between them must be part of `dipTitle`.
bool TGridPresenter::SetAngleHeader(int column, const char* title, const char* dipTitle, const std::string& dipSign)
{
    const std::string header = dipSign.empty() ? std::string(title) : dipTitle + dipSign;
    if (!grid_ || grid_->Cell(column, 0) == header) return false;
    grid_->SetCell(column, 0, header);
    return true;
}

// "-12.5 m" and "3/100" match, while "12.5m" does not, because a unit needs a space before it.
// Every part is optional, so empty text counts as a number too.
bool TGridPresenter::IsNumberText(const std::string& text)
{
    // The decimal point is either separator, never any character: "A1" is a name, not a number.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QString::fromUtf8("(-)?([0-9]*)([.,][0-9]*)?(/100|/30)?( (m|ft|(°(C|F)?)))?")));
    return MatchesWhole(pattern, text);
}

// The date in front is optional. Hours may be any two digits, so "25:00:00" matches, but
// "12:60:00" and "7:05:00" do not.
bool TGridPresenter::IsTimeText(const std::string& text)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("([0-9][0-9]-[0-9][0-9]-[0-9][0-9] )?([0-9][0-9]):([0-5][0-9]):([0-5][0-9])")));
    return MatchesWhole(pattern, text);
}

// `GetAlignment` has the first say and is asked by display position, not data column. When it
// returns false, fixed cells are centred, numbers and times go right and other text left.
Qt::Alignment TGridPresenter::CellAlignment(int row, int column)
{
    Qt::Alignment horizontal;
    if (!GetAlignment(grid_->DisplayPositionOf(column), row, horizontal)) {
        if (grid_->IsFixedCell(column, row)) {
            horizontal = Qt::AlignHCenter;
        } else {
            const std::string text = grid_->Cell(column, row);
            horizontal = IsNumberText(text) || IsTimeText(text) ? Qt::AlignRight : Qt::AlignLeft;
        }
    }
    // Vertical flags are masked off so that they cannot combine with the bottom alignment.
    return (horizontal & Qt::AlignHorizontal_Mask) | Qt::AlignBottom;
}

// Exports and edit buttons follow `enabled`, while the column items stay usable whatever it says.
// Items that were never bound are skipped.
void TGridPresenter::EnableMenuItems(bool enabled)
{
    for (QAction* a : {csvAction_.data(), textAction_.data(), clipboardAction_.data()})
        if (a) a->setEnabled(enabled);
    for (QAbstractButton* b : {editOnButton_.data(), editOffButton_.data()})
        if (b) b->setEnabled(enabled);
    for (QAction* a : {showHideAction_.data(), resetAction_.data(), redrawAction_.data()})
        if (a) a->setEnabled(true);
}

// Ties a menu action to a member function. The connection ends with `context_`, so a menu that
// outlives the presenter cannot call into it. Binding the same action twice would run the command
// twice per click.
template <class F>
void TGridPresenter::BindAction(QPointer<QAction>& slot, QAction* action, const char* caption, F run)
{
    slot = action;
    if (!action) return;
    action->setText(QString::fromUtf8(caption));
    QObject::connect(action, &QAction::triggered, &context_, [this, run] { (this->*run)(); });
}

void TGridPresenter::BindExportItems(QAction* csv, QAction* text, QAction* clipboard)
{
    BindAction(csvAction_, csv, "Export To &Csv", &TGridPresenter::ExportToCsv);
    BindAction(textAction_, text, "Export To &Text", &TGridPresenter::ExportToText);
    BindAction(clipboardAction_, clipboard, "&Copy To Clipboard", &TGridPresenter::CopyToClipboard);
}

void TGridPresenter::BindColumnItems(QAction* showHide, QAction* reset, QAction* redraw)
{
    BindAction(showHideAction_, showHide, "Show/&Hide Columns", &TGridPresenter::ShowHideColumns);
    BindAction(resetAction_, reset, "&Reset Columns", &TGridPresenter::ResetColumns);
    BindAction(redrawAction_, redraw, "&Redraw Grid", &TGridPresenter::RedrawGrid);
}

void TGridPresenter::BindEditButtons(QAbstractButton* editOn, QAbstractButton* editOff)
{
    editOnButton_ = editOn;
    editOffButton_ = editOff;
    editGroup_ = std::make_unique<QButtonGroup>();
    editGroup_->setExclusive(true);
    int id = EditButtonGroup;
    // A missing button uses up no id, so "Edit Off" alone would get the first one.
    for (auto [button, caption] : {std::pair{editOn, "Edit On"}, std::pair{editOff, "Edit Off"}}) {
        if (!button) continue;
        button->setText(QString::fromLatin1(caption));
        button->setCheckable(true);
        editGroup_->addButton(button, id++);
        QObject::connect(button, &QAbstractButton::clicked, &context_, [this] { EditModeSwitch(); });
    }
    // `setChecked` does not emit `clicked`, so this marks the starting mode without running
    // `EditModeSwitch`.
    if (editOff) editOff->setChecked(true);
}

void TGridPresenter::BindMoreActionsButton(QAbstractButton* button, QMenu* menu)
{
    BindMoreActionsMenu(button, menu, &context_);
}

void TGridPresenter::ShowExportError(const std::string& title, const std::exception& error)
{
    TLogManager::Instance().SoftwareLog().Warn(std::string("Grid Export Failed: ") + error.what(), __FILE__,
                                               __LINE__);
    TUserResponse(title, error.what(), qvp::mb::Ok | qvp::mb::IconError);
}

void TGridPresenter::ExportToCsv()
{
    if (!grid_) return;
    TFileSelect select("Export To Csv", "CSV (*.csv)|*.csv");
    if (!select.Execute()) return;
    try {
        // Only export errors are reported to the user here and in `ExportToText`; any other
        // exception passes on to the caller.
        grid_->SaveToCsv(select.FileName, ',');
    } catch (const EGridExportError& e) {
        ShowExportError(select.Title, e);
    }
}

void TGridPresenter::ExportToText()
{
    if (!grid_) return;
    TFileSelect select("Export To Text", "Text (*.txt)|*.txt");
    if (!select.Execute()) return;
    try {
        grid_->SaveToText(select.FileName);
    } catch (const EGridExportError& e) {
        ShowExportError(select.Title, e);
    }
}

void TGridPresenter::CopyToClipboard()
{
    if (grid_) grid_->CopyToClipboard(',');
}

void TGridPresenter::ShowHideColumns()
{
    if (picker_) picker_->ShowPicker();
}

// The stored layout is deleted before `SetupGrid`, which would otherwise read it back and undo the
// reset. A failed delete is logged and the reset carries on.
void TGridPresenter::ResetColumns()
{
    if (!grid_) return;
    if (columnStateFile_.size() >= MinStorePathLength) {
        try {
            TIniFile(columnStateFile_).DeleteKey(ColumnStatesSection, columnStateKey_);
        } catch (const std::exception& e) {
            TLogManager::Instance().SoftwareLog().Warn(std::string("Column Layout Not Removed: ") + e.what(),
                                                       __FILE__, __LINE__);
        }
    }
    SetupGrid();
    // `SetupGrid` sized the columns before its refresh filled the rows, so they are sized again
    // now that there is content.
    grid_->AutoSizeColumns(columnMargin_);
    Refresh(false);
}

// Forced, so the rows are refilled even when the model has not changed; an open editor still holds
// it off.
void TGridPresenter::RedrawGrid() { Refresh(true); }

// Swaps the `RowSelect` and `Editing` options so that one is on when the other is off, leaving the
// remaining options as they were.
void TGridPresenter::EditModeSwitch()
{
    if (!grid_) return;
    const unsigned options = grid_->Options();
    if (editOnButton_ && editOnButton_->isChecked()) {
        grid_->SetOptions((options & ~TDataGrid::RowSelect) | TDataGrid::Editing);
        const int row = grid_->SelectedRow();
        grid_->ClearCellSelection();
        // Walks the columns in display order, so the cell chosen is the leftmost visible editable
        // one even after columns were moved. When there is none, no cell is selected.
        for (int p = 0; p < grid_->ColumnCount(); ++p) {
            const int column = grid_->DataColumnAt(p);
            bool editable = false;
            if (grid_->IsColumnVisible(column) && CanEditColumn(column, editable) && editable) {
                grid_->SelectCell(column, row);
                break;
            }
        }
    } else {
        grid_->SetOptions((options & ~TDataGrid::Editing) | TDataGrid::RowSelect);
        // Selects the current row again now that whole rows are the unit of selection.
        grid_->SetSelectedRow(grid_->SelectedRow());
    }
}
