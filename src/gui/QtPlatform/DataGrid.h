#pragma once
// The program's data grid: a table of texts over Qt's item views with the
// behaviour every data grid of the program shares. Row 0 is the header row
// and data rows start at 1; columns are data columns (the column of the
// model), whatever display position the user dragged them to. Cells have
// a text, an optional colour and an optional progress bar. Columns can be
// moved, resized and hidden, and their layout goes to and from a text.
// Editing uses one editor per column (text, whole number, decimal number or
// a fixed list) and asks the owner before and after each edit. User-interface
// thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <QTableView>

class EGridExportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TDataGridModel;

// A survey of a hundred thousand stations has about two million cells: the
// cells are plain values in the grid's own model, not one item object each,
// and the owner may leave rows to be written only once they are read.
class TDataGrid : public QTableView {
public:
    enum EOption : unsigned {
        ColSizing = 0x1,  // the user resizes columns
        ColMoving = 0x2,  // the user drags columns to other positions
        RowSelect = 0x4,  // whole rows are selected, nothing is edited
        Editing = 0x8,    // single cells are selected and edited
    };
    // Date and Time edit a date-time, exchanged with the owner as
    // DateTimeEditText ("yyyy-MM-ddTHH:mm:ss", no zone): the owner's edit
    // text sets the editor and the edited value comes back in that form.
    enum class EEditorType { Text, Integer, Float, ComboList, Date, Time };
    static constexpr const char* DateTimeEditForm = "yyyy-MM-ddTHH:mm:ss";
    struct TDrawState {
        bool Selected = false;
        bool Fixed = false;
    };

    // What the owner decides; each is optional. Rows as above, columns are
    // data columns.
    struct THandlers {
        std::function<bool(int row, int column)> CanEditCell;
        std::function<bool(int column, int row)> CanSelectCell;  // in cell (not row) selection
        std::function<void(int column, int row, EEditorType& editor)> GetEditorType;
        // The text put into the editor (the cell's text unless changed).
        std::function<void(int column, int row, std::string& text)> GetEditText;
        // The edited text; a false `valid` leaves the cell as it was.
        std::function<void(int column, int row, std::string& text, bool& valid)> CellValidate;
        std::function<void()> EditingDone;
        // Horizontal and vertical alignment of a cell.
        std::function<Qt::Alignment(int row, int column)> GetAlignment;
        std::function<void(int row, int column, TDrawState state, QBrush& brush, QFont& font)> GetCellColor;
        std::function<void()> ColumnMoved;
        // Writes a data row left unwritten (LeaveRowsUnwritten) with the
        // grid's setters, when one of its cells is first read.
        std::function<void(int row)> WriteRow;
        // The grid was shown.
        std::function<void()> Shown;
    };

    explicit TDataGrid(QWidget* parent = nullptr);
    using QTableView::edit;  // edit(index): opens the cell's editor when allowed

    // The handlers belong to `owner` until it clears them or another owner
    // installs its own; clearing by an owner that no longer holds them does
    // nothing.
    void SetHandlers(const void* owner, THandlers handlers);
    void ClearHandlers(const void* owner);

    unsigned Options() const { return options_; }
    void SetOptions(unsigned options);
    // Selected cells drawn as their colour mixed with the selection colour;
    // factor 0..100 is the selection colour's share.
    void SetSelectionMixing(bool on, int factor);
    // Rows scrolled by one notch of the mouse wheel.
    void SetWheelIncrement(int rows);
    void SetFocusRectHidden(bool hidden);
    // A grid of a window opened on demand: its owner fills it only while it
    // is shown, and at its showing when a fill was held back (THandlers::Shown).
    void SetFilledWhenShown(bool on) { filledWhenShown_ = on; }
    bool IsFilledWhenShown() const { return filledWhenShown_; }

    // While one lives, the grid is not redrawn and the changes of its cells
    // are gathered into one change of the rows and columns they touched,
    // given when it ends: a refill of a long survey writes millions of
    // cells, each of which would otherwise be told on its own.
    class TBulkChange {
    public:
        explicit TBulkChange(TDataGrid& grid);
        ~TBulkChange();
        TBulkChange(const TBulkChange&) = delete;
        TBulkChange& operator=(const TBulkChange&) = delete;

    private:
        TDataGrid& grid_;
        // The grid had not switched its updates off itself.
        bool updates_;
    };

    int ColumnCount() const;
    void SetColumnCount(int count);
    // Header row included: 2 is the header and one data row.
    int RowCount() const;
    void SetRowCount(int count);
    // `count` empty rows before data row `row` (1 and up); the rows from
    // there down move with their texts, colours and bars.
    void InsertRows(int row, int count);
    int FixedRows() const { return 1; }
    int FixedCols() const { return fixedCols_; }
    void SetFixedCols(int count);
    bool IsFixedCell(int column, int row) const;

    void ClearColumnHeaders();
    void SetColumnHeaders(const std::vector<std::string>& titles);

    std::string Cell(int column, int row) const;
    void SetCell(int column, int row, const std::string& text);
    // Data rows `firstRow`..`lastRow` drop their cells and are written by the
    // handlers' WriteRow when one of their cells is next read (painted,
    // copied, exported, asked for): a refill of a long survey counts its rows
    // without building their texts. A cell set on such a row first has the
    // row written.
    void LeaveRowsUnwritten(int firstRow, int lastRow);
    bool IsRowUnwritten(int row) const;
    // An invalid colour means none.
    QColor CellColour(int column, int row) const;
    void SetCellColour(int column, int row, const QColor& colour);
    // Bold and italic of a data cell's text; the grid's font otherwise.
    void SetCellFontStyle(int column, int row, bool bold, bool italic);
    QFont CellFont(int column, int row) const;
    // A bar filled to `percent` (0..100) drawn behind the cell's text.
    void SetCellProgress(int column, int row, int percent);
    void RemoveCellProgress(int column, int row);
    bool HasCellProgress(int column, int row) const;

    int DataColumnAt(int displayPosition) const;
    int DisplayPositionOf(int column) const;
    // The visible data column shown rightmost; -1 when none is visible.
    int LastColumn() const;
    bool IsColumnVisible(int column) const;
    void SetColumnVisible(int column, bool visible);
    // Designed order (data column n at position n), every column visible.
    void ResetColumnOrder();
    // Each visible column as wide as its widest text (header included) plus
    // `extra` pixels. The texts are those of at most AutoSizeSampleRows rows,
    // the rows in view first: fitting a long survey's columns must not write
    // all its rows.
    static constexpr int AutoSizeSampleRows = 1000;
    void AutoSizeColumns(int extra);
    // On: a title wider than its column's texts breaks at a blank onto a
    // second line of a header two lines high, so AutoSizeColumns makes the
    // column as wide as its texts or the title's wider line.
    void SetTwoLineTitles(bool on);
    // A column of numbers written like `widest` at most, whatever their
    // digits: from now on fitting the columns (AutoSizeColumns) or a stored
    // layout (StringToColumnStates) leaves it wide enough to show such a
    // number whole with `extra` pixels to spare, and a new `widest` widens it
    // at once when narrower: a column fitted to the first rows must not cut
    // a longer number that comes later. An empty `widest` forgets the column's.
    void SetWidestNumber(int column, const std::string& widest, int extra);

    // Order, widths and visibility of the columns as a text of this grid's
    // own form; applying a text that does not fit this grid (another column
    // count, damaged) returns false and changes nothing.
    std::string ColumnStatesToString() const;
    bool StringToColumnStates(const std::string& text);

    // Selected data row, -1 for none.
    int SelectedRow() const;
    // Row below 1: nothing selected. Row selection selects the whole row;
    // otherwise the cell in the current column.
    void SetSelectedRow(int row);
    void SelectCell(int column, int row);
    // The data row shown at the top of the view (1 when scrolled to the
    // top, -1 without rows); setting it scrolls as far as the rows allow.
    int TopRow() const;
    void SetTopRow(int row);
    void ClearCellSelection();
    bool IsEditorActive() const;
    // Ends an open cell edit as Return would: the value goes through the
    // validation, then the editor closes.
    void EndEdit();

    // The items of the list editor about to open (fill them in GetEditorType).
    void ClearComboItems();
    void AddComboItem(const std::string& item);
    const std::vector<std::string>& ComboItems() const { return comboItems_; }
    // Display forms of the date and time editors (Qt date-time patterns).
    void SetDateEditorFormat(const std::string& format) { dateEditorFormat_ = format; }
    void SetTimeEditorFormat(const std::string& format) { timeEditorFormat_ = format; }

    // Visible columns in display order, header row first; cells holding the
    // delimiter, a quote or a line break are quoted. UTF-8, CR LF line ends.
    std::string CsvText(char delimiter) const;
    // Columns padded to their widest text, aligned as shown, two blanks apart.
    std::string PlainText() const;
    // Throw EGridExportError when the file cannot be written; an existing
    // file is then left as it was.
    void SaveToCsv(const std::string& path, char delimiter = ',') const;
    void SaveToText(const std::string& path) const;
    void CopyToClipboard(char delimiter) const;
    // The selected cells (their bounding rows and columns), without the header row.
    void CopySelectionToClipboard(char delimiter) const;

    // Effective alignment of a cell, as drawn.
    Qt::Alignment CellAlignment(int row, int column) const;
    const THandlers& Handlers() const { return handlers_; }

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void showEvent(QShowEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class TDataGridDelegate;

    std::vector<int> VisibleColumns() const;
    // The width the header asks for the column's title (two lines: the
    // narrower of its breaks at a blank).
    int TitleWidthHint(int column) const;
    // Two lines of titles in the header's font, or the header's own height.
    void FitHeaderHeight();
    // Widens the column to its widest number's width (SetWidestNumber).
    void KeepWidestNumberWhole(int column);
    // The texts of the rows' cells in the columns; with `alignments`, each
    // cell's alignment too, read while its row is written.
    std::vector<std::vector<std::string>> Rows(int firstRow, int lastRow, const std::vector<int>& columns,
                                               std::vector<std::vector<Qt::Alignment>>* alignments = nullptr) const;
    void WriteFile(const std::string& path, const std::string& bytes) const;

    TDataGridModel* cells_ = nullptr;
    const void* handlerOwner_ = nullptr;
    THandlers handlers_;
    unsigned options_ = 0;
    bool mixSelection_ = false;
    int mixFactor_ = 50;
    int wheelIncrement_ = 0;
    int wheelRemainder_ = 0;
    bool focusRectHidden_ = false;
    bool filledWhenShown_ = false;
    bool twoLineTitles_ = false;
    int fixedCols_ = 0;
    int lastCurrentColumn_ = -1;
    std::vector<int> hiddenWidths_;
    // By data column: the widest number's text, its digits the font's
    // widest, and the pixels to spare (SetWidestNumber).
    std::map<int, std::pair<QString, int>> widestNumbers_;
    std::vector<std::string> comboItems_;
    std::string dateEditorFormat_ = "yy-MM-dd";
    std::string timeEditorFormat_ = "HH:mm:ss";
};
