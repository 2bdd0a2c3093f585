#pragma once
// The base of every data grid's presenter. It gives all grids the same
// look and options, column headers, columns the user may move and hide with
// their layout kept in an INI file under "StringGridColumns", an edit mode
// switched by two buttons, CSV, text and clipboard exports, right-aligned
// numbers and times, and a refresh that refills the rows only when the
// model changed since the last fill. The subclass supplies the model's side
// through the ten pure virtual operations. User-interface thread only,
// except the update tracker.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QAction>
#include <QButtonGroup>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QAbstractButton>

#include "core/ViewFramework/PresenterUpdateTracker.h"
#include "gui/QtPlatform/Colours.h"
#include "gui/QtPlatform/DataGrid.h"
#include "gui/QtPlatform/GridColumnPicker.h"
#include "gui/ViewFramework/GridColumn.h"

class TGridPresenter : public TPresenterUpdateTracker {
public:
    static constexpr const char* ColumnStatesSection = "StringGridColumns";
    static constexpr int ColumnMargin = 5;

    explicit TGridPresenter(TDataGrid* grid);
    // A second presenter on the same grid: the grid's events now go to it.
    TGridPresenter(const TGridPresenter& copy);
    TGridPresenter& operator=(const TGridPresenter&) = delete;
    // Stores the column layout when a column-state file is set.
    ~TGridPresenter() override;

    void SetColumnStateStore(const std::string& path, const std::string& key);
    // Look, options, headers and the stored column layout, then a refresh.
    // Subclass constructors call it after filling Headers.
    void SetupGrid();
    // Headers and actions always; the rows only when forced or the model
    // changed, and never while a cell is being edited. A grid filled when
    // shown (TDataGrid::SetFilledWhenShown) that is not shown holds the fill
    // back until it shows.
    void Refresh(bool force);
    // Header and one empty data row.
    void ClearRows();
    // Model index shown in a row; -1 for the header row and unmapped rows.
    int ItemIndexOfRow(int row) const;
    // The row showing an item, -1 when none does.
    int RowOfItem(int item) const;
    int CurrentItemIndex() const;

    // "12.5 m" gives "12.5": the text before its first blank.
    static std::string StripUnit(const std::string& text);
    static std::string HeaderWithUnit(const std::string& title, const std::string& unit);
    // Cell texts drawn right-aligned: numbers with an optional dog-leg
    // suffix and unit, and times with an optional date.
    static bool IsNumberText(const std::string& text);
    static bool IsTimeText(const std::string& text);

    void EnableMenuItems(bool enabled);
    void BindExportItems(QAction* csv, QAction* text, QAction* clipboard);
    void BindColumnItems(QAction* showHide, QAction* reset, QAction* redraw);
    void BindEditButtons(QAbstractButton* editOn, QAbstractButton* editOff);
    // The button opens `menu` at its top-left corner.
    void BindMoreActionsButton(QAbstractButton* button, QMenu* menu);

    // What the bound actions and buttons run.
    void ExportToCsv();
    void ExportToText();
    void CopyToClipboard();
    void ShowHideColumns();
    void ResetColumns();
    void RedrawGrid();
    void EditModeSwitch();

    TDataGrid* Grid() const { return grid_; }
    TGridColumnPicker* ColumnPicker() const { return picker_; }

protected:
    // Pixels added to each column's widest text when the columns are fitted.
    int columnMargin_ = ColumnMargin;
    // Data column: the model's column, wherever the user moved it.
    // False when the column has no editing rule (the cell is then not editable).
    virtual bool CanEditColumn(int column, bool& editable) = 0;
    // Rows whose cells are never edited, whatever their column (data rows from 1).
    virtual bool CanEditRow(int /*row*/) const { return true; }
    virtual void GetEditorType(TDataGrid* sender, int column, int row, TDataGrid::EEditorType& editor) = 0;
    virtual void GetEditText(TDataGrid* sender, int column, int row, std::string& text) = 0;
    // True when the model changed since the last fill (GetLastUpdateStamp).
    virtual bool IsUpdateNeeded() = 0;
    // Refills the rows and RowMap from the model.
    virtual void UpdateGrid() = 0;
    // Writes a row UpdateGrid left unwritten (TDataGrid::LeaveRowsUnwritten)
    // from what that fill showed; grids that write every row have none.
    virtual void WriteRow(int /*row*/) {}
    // True inside UpdateGrid when the refresh was asked for whatever changed.
    bool IsRefreshForced() const { return forced_; }
    // Header texts, with the current units.
    virtual void UpdateHeaders() = 0;
    virtual void UpdateMenuItems() = 0;
    // Stores an edited value into the model; a false `valid` refuses it.
    virtual void ValidateCell(TDataGrid* sender, int column, int row, std::string& text, bool& valid) = 0;
    // Display position, not data column. True when it decided `horizontal`.
    virtual bool GetAlignment(int displayColumn, int row, Qt::Alignment& horizontal) = 0;
    // Data column. Colours and font of a cell as it is drawn.
    virtual void GetCellColor(TDataGrid* sender, int row, int column, TDataGrid::TDrawState state, QBrush& brush,
                              QFont& font) = 0;

    // Writes `title` with `unit` into the header of `column`; true when that
    // changed the header (the caller then fits the columns again).
    bool SetHeaderWithUnit(int column, const std::string& title, const std::string& unit);
    // The header of an angle column: `title`, or under a dip convention
    // (`dipSign` from TDisplaySettings::DipSignText) `dipTitle` and the sign,
    // so that the grid and a file exported from it say what the numbers
    // are. True when that changed the header.
    bool SetAngleHeader(int column, const char* title, const char* dipTitle, const std::string& dipSign);
    // The deepest station of a survey, in metres.
    static constexpr double DeepestDepth = 10000.0;
    // The depth column stays wide enough for DeepestDepth written with
    // `precision` decimals in the unit, whatever depths the columns were
    // fitted to: a deep station that comes later must not read "9876.5…".
    void KeepDepthsWhole(int column, int precision, bool metric);

    // The titles of a column table, for Headers.
    template <class Columns>
    static std::vector<std::string> TitlesOf(const Columns& columns);
    // Writes one row from a column table: every column's text for `item`,
    // and the colour of the columns that have one.
    template <class Columns, class Item, class Options>
    void FillRowFrom(const Columns& columns, const Item& item, const Options& options, int row);
    // The headers of the table's columns that carry a unit, with these
    // units; true when that changed one of them.
    template <class Columns>
    bool SetUnitHeaders(const Columns& columns, const std::string& length, const std::string& temperature);

    // Column titles, filled by the subclass before SetupGrid.
    std::vector<std::string> Headers;
    // Grid row to model item index, filled by UpdateGrid.
    std::map<int, int> RowMap;

private:
    void InstallHandlers();
    void CreatePicker();
    Qt::Alignment CellAlignment(int row, int column);
    template <class F>
    void BindAction(QPointer<QAction>& slot, QAction* action, const char* caption, F run);
    void ShowExportError(const std::string& title, const std::exception& error);

    QPointer<TDataGrid> grid_;
    QPointer<TGridColumnPicker> picker_;  // a child of the grid's window
    std::string columnStateFile_;
    std::string columnStateKey_;
    QPointer<QAction> csvAction_, textAction_, clipboardAction_;
    QPointer<QAction> showHideAction_, resetAction_, redrawAction_;
    QPointer<QAbstractButton> editOnButton_, editOffButton_;
    std::unique_ptr<QButtonGroup> editGroup_;
    bool forced_ = false;
    // A fill held back while the grid was not shown, and whether it was forced.
    bool held_ = false;
    bool heldForced_ = false;
    // Connections made in this presenter's name end with it.
    QObject context_;
};

template <class Columns>
std::vector<std::string> TGridPresenter::TitlesOf(const Columns& columns)
{
    std::vector<std::string> titles;
    for (const auto& c : columns) titles.emplace_back(c.Title);
    return titles;
}

template <class Columns, class Item, class Options>
void TGridPresenter::FillRowFrom(const Columns& columns, const Item& item, const Options& options, int row)
{
    TDataGrid* grid = Grid();
    for (const auto& c : columns) {
        const std::string text = c.Text(item, options);
        grid->SetCell(c.Column, row, text);
        if (!c.Colour) continue;
        const std::optional<std::uint32_t> colour = c.Colour(item, options, text);
        grid->SetCellColour(c.Column, row, colour ? ToQColor(*colour) : QColor());
    }
}

template <class Columns>
bool TGridPresenter::SetUnitHeaders(const Columns& columns, const std::string& length, const std::string& temperature)
{
    bool changed = false;
    for (const auto& c : columns) {
        if (c.Unit == EGridUnit::None) continue;
        const std::string& unit = c.Unit == EGridUnit::Length ? length : temperature;
        changed = SetHeaderWithUnit(c.Column, c.UnitTitle ? c.UnitTitle : c.Title, unit) || changed;
    }
    return changed;
}
