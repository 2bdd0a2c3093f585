/*
 * Shows a table of text cells in a Qt table view whose owner supplies contents, colours, editors
 * and permissions through handlers. Grid rows count from 1 with the header as row 0, while model
 * rows count from 0, so code shifts by one wherever the two meet. Setters change a cell in the
 * model and report it; the view then paints through the delegate, which asks the owner's handlers
 * as it goes. Reading a row left unwritten calls the owner back in the middle of the read. Widths
 * of hidden columns are kept in the grid, beside Qt's header state.
 */
#include "gui/QtPlatform/DataGrid.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>

#include <QAbstractTableModel>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QWheelEvent>

#include "core/ViewFramework/GridColumnLayout.h"
#include "gui/QtPlatform/Fonts.h"
#include "platform/ReplaceFile.h"

namespace {

// The delegate fetches a cell's percentage through this role; an invalid QVariant means the cell
// has no bar.
constexpr int ProgressRole = Qt::UserRole + 1;

// Cell texts are held as UTF-8; passing the size keeps a text with a zero byte whole.
QString ToQ(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

std::string FromQ(const QString& text) { return text.toUtf8().toStdString(); }

// Blends channel by channel, taking `selectionShare` percent from the selection: base 200 and
// selection 100 at a share of 50 give 150. Alpha is not carried over, so the result is opaque.
QColor Mix(const QColor& base, const QColor& selection, int selectionShare)
{
    const double s = std::clamp(selectionShare, 0, 100) / 100.0;
    auto channel = [s](int b, int h) { return static_cast<int>(b * (1.0 - s) + h * s); };
    return QColor(channel(base.red(), selection.red()), channel(base.green(), selection.green()),
                  channel(base.blue(), selection.blue()));
}

// Quotes a field only when it holds the delimiter, a quote or a line break, and doubles the quotes
// inside: a"b becomes "a""b".
std::string CsvField(const std::string& text, char delimiter)
{
    if (text.find_first_of(std::string{delimiter, '"', '\r', '\n'}) == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

// The delimiter stands only between fields, while `lineEnd` follows every row, the last one too.
std::string JoinRows(const std::vector<std::vector<std::string>>& rows, char delimiter, const char* lineEnd)
{
    std::string out;
    for (const auto& row : rows) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (c > 0) out += delimiter;
            out += CsvField(row[c], delimiter);
        }
        out += lineEnd;
    }
    return out;
}

}  // namespace

// The grid's cells as plain values; row 0 of the grid is the header. A
// data row holds no cells until one is written (reading it gives blanks),
// and a row left unwritten by its owner is written by the owner's WriteRow
// when one of its cells is first read: a view paints, copies or exports
// only the rows it reaches, so a long survey's rows cost their texts only
// once seen.
class TDataGridModel : public QAbstractTableModel {
public:
    // Colour counts only while HasColour is set, because 0 is itself a possible colour value.
    struct TCell {
        std::string Text;
        QRgb Colour = 0;
        bool HasColour = false;
        bool Bold = false;
        bool Italic = false;
        std::int8_t Progress = -1;  // none
    };

    explicit TDataGridModel(TDataGrid& grid) : QAbstractTableModel(&grid), grid_(grid) {}

    // Counts data rows only, one less than the grid's RowCount. A valid parent gets 0 because
    // cells of a table have no children.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(header_.size());
    }

    // Whatever role is asked for first, the read may run the owner's WriteRow for this row.
    QVariant data(const QModelIndex& index, int role) const override
    {
        const TCell* cell = index.isValid() ? Read(index.column(), index.row() + 1) : nullptr;
        return cell ? Value(*cell, role) : QVariant();
    }

    // The font role is held back, so titles are drawn in the header view's own font. Horizontal
    // sections read grid row 0.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal) return QVariant();
        const TCell* cell = Read(section, 0);
        return cell && role != Qt::FontRole ? Value(*cell, role) : QVariant();
    }

    // The delegate ends here when an edit is accepted. Unlike SetCell, it reports a change even if
    // the text is the same.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role != Qt::EditRole && role != Qt::DisplayRole) return false;
        TCell* cell = index.isValid() ? Write(index.column(), index.row() + 1) : nullptr;
        if (!cell) return false;
        cell->Text = FromQ(value.toString());
        Changed(index.column(), index.row() + 1);
        return true;
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable : Qt::NoItemFlags;
    }

    // A cell to change; a row without cells gets them (an unwritten row is
    // written first, so its other cells are right).
    TCell* Write(int column, int row)
    {
        // Row 0 is the header, so `row` may equal rowCount(): with 5 data rows the grid rows 0 to
        // 5 are valid.
        if (column < 0 || column >= columnCount() || row < 0 || row > rowCount()) return nullptr;
        if (row == 0) return &header_[static_cast<std::size_t>(column)];
        const auto at = static_cast<std::size_t>(row - 1);
        if (unwritten_[at]) WriteRow(at);
        std::vector<TCell>& cells = rows_[at];
        if (cells.empty()) cells.resize(header_.size());
        // The pointer goes stale once the row drops its cells or the number of columns changes, so
        // callers use it at once and do not keep it.
        return &cells[static_cast<std::size_t>(column)];
    }

    // A cell to read: an unwritten row is written first; a row without cells reads blank.
    const TCell* Read(int column, int row) const
    {
        if (column < 0 || column >= columnCount() || row < 0 || row > rowCount()) return nullptr;
        if (row == 0) return &header_[static_cast<std::size_t>(column)];
        const auto at = static_cast<std::size_t>(row - 1);
        // Qt reads through the const data(), yet the row has to be filled at that very moment,
        // hence the cast.
        if (unwritten_[at]) const_cast<TDataGridModel*>(this)->WriteRow(at);
        const std::vector<TCell>& cells = rows_[at];
        // The shared blank cell spares a row without cells from allocating any. A position outside
        // the grid gives null instead, so callers can tell the two apart.
        return cells.empty() ? &blank_ : &cells[static_cast<std::size_t>(column)];
    }

    // Looks at the flag alone, so asking does not write the row. The header and rows outside the
    // grid answer false.
    bool IsUnwritten(int row) const
    {
        return row > 0 && row <= rowCount() && unwritten_[static_cast<std::size_t>(row - 1)] != 0;
    }

    // Data rows `first`..`last` drop their cells and are written by the
    // owner when next read; the view is told they changed.
    void LeaveUnwritten(int first, int last)
    {
        // The header cannot be left unwritten, hence the lower bound of 1. A range wholly outside
        // the data rows ends up with `first` above `last` and does nothing.
        first = std::max(first, 1);
        last = std::min(last, rowCount());
        if (first > last) return;
        Forget(first, last);
        if (columnCount() == 0) return;
        if (bulk_ > 0) {
            // Two opposite corners are enough, since TChanges keeps one rectangle around all it is
            // given.
            cellChanges_.Add(0, first - 1);
            cellChanges_.Add(columnCount() - 1, last - 1);
        } else {
            emit dataChanged(index(first - 1, 0), index(last - 1, columnCount() - 1));
        }
    }

    // The same without telling the view: the row's texts, written again, are the same.
    void Forget(int first, int last)
    {
        // There is no range check here: LeaveUnwritten has clamped its rows, and Rows passes only
        // a row that IsUnwritten has confirmed.
        for (int row = first; row <= last; ++row) {
            const auto at = static_cast<std::size_t>(row - 1);
            // Swapping with an empty vector gives the memory back, where clear() would keep the
            // capacity.
            std::vector<TCell>().swap(rows_[at]);
            unwritten_[at] = 1;
        }
    }

    // Takes a grid row and reports the model row. Within a bulk change it only widens the noted
    // rectangle, and EndBulk sends the signal.
    void Changed(int column, int row)
    {
        // A row written because the view read it is already what the view gets.
        if (writing_) return;
        if (bulk_ > 0) {
            TChanges& changes = row == 0 ? headerChanges_ : cellChanges_;
            // For the header this notes row -1, which does no harm because EndBulk uses only the
            // columns of headerChanges_.
            changes.Add(column, row - 1);
        } else if (row == 0) {
            emit headerDataChanged(Qt::Horizontal, column, column);
        } else {
            emit dataChanged(index(row - 1, column), index(row - 1, column));
        }
    }

    // Bulk changes nest: only the end of the outermost one sends the gathered signals.
    void BeginBulk() { ++bulk_; }

    void EndBulk()
    {
        if (--bulk_ > 0) return;
        if (headerChanges_.any)
            emit headerDataChanged(Qt::Horizontal, headerChanges_.firstColumn,
                                   std::min(headerChanges_.lastColumn, columnCount() - 1));
        // Rows removed since a change was noted are not told of.
        const int lastRow = std::min(cellChanges_.lastRow, rowCount() - 1);
        // Columns removed meanwhile are cut off in the same way: changes noted in columns 2 to 6
        // of a grid now 5 columns wide are told as 2 to 4.
        const int lastColumn = std::min(cellChanges_.lastColumn, columnCount() - 1);
        if (cellChanges_.any && cellChanges_.firstRow <= lastRow && cellChanges_.firstColumn <= lastColumn)
            emit dataChanged(index(cellChanges_.firstRow, cellChanges_.firstColumn), index(lastRow, lastColumn));
        headerChanges_ = TChanges();
        cellChanges_ = TChanges();
    }

    // Keeps the rule Read and Write index by: a row either holds no cells or exactly as many as
    // header_. The begin and end calls must enclose the change, because columnCount() is the size
    // of header_.
    void SetColumnCount(int count)
    {
        const int now = columnCount();
        if (count == now) return;
        const auto size = static_cast<std::size_t>(count);
        if (count > now) {
            // Qt takes inclusive ranges: growing from 3 to 5 columns inserts 3 to 4, and shrinking
            // back removes 3 to 4.
            beginInsertColumns(QModelIndex(), now, count - 1);
        } else {
            beginRemoveColumns(QModelIndex(), count, now - 1);
        }
        header_.resize(size);
        // Rows without cells stay that way and take the header's size at their first write, so
        // blank and unwritten rows cost nothing here.
        for (auto& row : rows_)
            if (!row.empty()) row.resize(size);
        if (count > now)
            endInsertColumns();
        else
            endRemoveColumns();
    }

    // Adds or drops rows at the end only. Added rows are blank and are not marked unwritten.
    void SetRowCount(int count)
    {
        const int now = rowCount();
        if (count > now)
            InsertRows(now, count - now);
        else if (count < now) {
            // Going from 10 data rows to 7 removes model rows 7 to 9.
            beginRemoveRows(QModelIndex(), count, now - 1);
            rows_.resize(static_cast<std::size_t>(count));
            unwritten_.resize(static_cast<std::size_t>(count));
            endRemoveRows();
        }
    }

    // `count` empty rows before model row `at`.
    void InsertRows(int at, int count)
    {
        if (count <= 0) return;
        beginInsertRows(QModelIndex(), at, at + count - 1);
        rows_.insert(rows_.begin() + at, static_cast<std::size_t>(count), std::vector<TCell>());
        // The flags must move along with rows_, or the rows below would be written, or left blank,
        // by their neighbours' flags. New rows start at 0, so WriteRow is not called for them
        // until LeaveUnwritten marks them.
        unwritten_.insert(unwritten_.begin() + at, static_cast<std::size_t>(count), std::uint8_t{0});
        endInsertRows();
    }

    // The columns stay and only their titles and colours go. The signal is sent at once, even
    // within a bulk change.
    void ClearHeader()
    {
        if (header_.empty()) return;
        for (TCell& cell : header_) cell = TCell();
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    }

private:
    void WriteRow(std::size_t at)
    {
        // Cleared before the call: the owner fills the row through setters that come back into
        // Write, which would otherwise call WriteRow again without end.
        unwritten_[at] = 0;
        const auto& write = grid_.Handlers().WriteRow;
        // With no handler set, the row now counts as written and reads blank.
        if (!write) return;
        // Writing one row may read another unwritten one, which nests this call. Restoring the
        // outer value keeps signals held back until the outer row is done too. While writing_ is
        // set, Changed reports nothing for any row, so a handler that writes other rows leaves the
        // view unaware of it.
        const bool outer = writing_;
        writing_ = true;
        write(static_cast<int>(at) + 1);
        writing_ = outer;
    }

    // The rows and columns changed during a bulk change.
    struct TChanges {
        bool any = false;
        int firstRow = 0, lastRow = 0, firstColumn = 0, lastColumn = 0;
        void Add(int column, int row)
        {
            // The first change sets both ends. Starting from the zero defaults instead would
            // always stretch the rectangle to row 0 and column 0.
            if (!any) {
                any = true;
                firstRow = lastRow = row;
                firstColumn = lastColumn = column;
                return;
            }
            // Column 1 in row 4 and column 3 in row 2 give columns 1 to 3 of rows 2 to 4, so
            // unchanged cells in between are reported as well.
            firstRow = std::min(firstRow, row);
            lastRow = std::max(lastRow, row);
            firstColumn = std::min(firstColumn, column);
            lastColumn = std::max(lastColumn, column);
        }
    };

    QVariant Value(const TCell& cell, int role) const
    {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return ToQ(cell.Text);
        case Qt::BackgroundRole:
            return cell.HasColour ? QVariant(QBrush(QColor(cell.Colour))) : QVariant();
        case Qt::FontRole:
            // An invalid value leaves the view with its own font. Otherwise the style is put on
            // the grid's present font at each request, so a font change needs no update of the
            // cells.
            if (!cell.Bold && !cell.Italic) return QVariant();
            {
                QFont font = grid_.font();
                font.setBold(cell.Bold);
                font.setItalic(cell.Italic);
                return font;
            }
        case ProgressRole:
            return cell.Progress >= 0 ? QVariant(int{cell.Progress}) : QVariant();
        default:
            return QVariant();
        }
    }

    TDataGrid& grid_;
    // How many bulk changes are open.
    int bulk_ = 0;
    // Set while the owner's WriteRow runs; Changed then stays silent.
    bool writing_ = false;
    TChanges headerChanges_, cellChanges_;
    // Its size is the number of columns.
    std::vector<TCell> header_;
    // Empty: no cells (blank, or unwritten).
    std::vector<std::vector<TCell>> rows_;
    // One flag for each entry of rows_, at the same index; whatever resizes one must resize the
    // other.
    std::vector<std::uint8_t> unwritten_;
    const TCell blank_{};
};

// Draws the cells in the owner's colours and opens the column's editor.
class TDataGridDelegate : public QStyledItemDelegate {
public:
    explicit TDataGridDelegate(TDataGrid& grid) : QStyledItemDelegate(&grid), grid_(grid) {}

    // Paints in layers: background, progress bar, text, then borders. The selected state is taken
    // out of the option so that the style does not lay its own highlight over the mixed colour.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const int row = index.row() + 1;
        const int column = index.column();
        const bool selected = opt.state & QStyle::State_Selected;
        opt.state &= ~QStyle::State_Selected;  // the selection is painted below
        if (grid_.focusRectHidden_) opt.state &= ~QStyle::State_HasFocus;

        const QColor cellColour = grid_.CellColour(column, row);
        // The cell's own colour or the palette's base is only the starting point: the owner's
        // GetCellColor can replace it, and the selection is mixed in after that.
        QBrush brush(cellColour.isValid() ? cellColour : opt.palette.color(QPalette::Base));
        QFont font = opt.font;
        // Mind the argument order: GetCellColor, GetAlignment and CanEditCell take the row first,
        // the other cell handlers take the column first.
        if (const auto& colour = grid_.handlers_.GetCellColor)
            colour(row, column, TDataGrid::TDrawState{selected, grid_.IsFixedCell(column, row)}, brush, font);
        opt.font = font;
        opt.displayAlignment = grid_.CellAlignment(row, column);

        if (selected) {
            const QColor highlight = opt.palette.color(QPalette::Highlight);
            if (grid_.mixSelection_) {
                // Half and half stays light enough for the normal text colour.
                brush = QBrush(Mix(brush.color(), highlight, grid_.mixFactor_));
            } else {
                brush = QBrush(highlight);
                // The style now draws the item as unselected, in the Text colour, so the
                // highlighted text colour has to be put there to stand out.
                opt.palette.setColor(QPalette::Text, opt.palette.color(QPalette::HighlightedText));
            }
        }
        painter->fillRect(opt.rect, brush);
        // The background is already filled; left set, this brush would be painted by the style
        // over the progress bar.
        opt.backgroundBrush = Qt::NoBrush;

        const QVariant progress = index.data(ProgressRole);
        if (progress.isValid()) {
            // Two pixels stay free on each side: a cell 104 wide has room for 100, so 45 percent
            // gives a bar of 45 pixels.
            QRect bar = opt.rect.adjusted(2, 2, -2, -2);
            bar.setWidth(bar.width() * std::clamp(progress.toInt(), 0, 100) / 100);
            painter->fillRect(bar, opt.palette.color(QPalette::Highlight).lighter(150));
        }

        const QWidget* widget = opt.widget;
        // An option may come without a widget, and then the application's style draws the cell.
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

        // Cell borders: below every data cell, and right of the last column.
        painter->save();
        painter->setPen(QPen(opt.palette.color(QPalette::Mid), 1));
        painter->drawLine(opt.rect.bottomLeft(), opt.rect.bottomRight());
        if (column == grid_.LastColumn()) painter->drawLine(opt.rect.topRight(), opt.rect.bottomRight());
        painter->restore();
    }

    // The owner picks the kind of editor in GetEditorType; without a handler, or if it leaves
    // `type` alone, the cell gets a plain text line.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        TDataGrid::EEditorType type = TDataGrid::EEditorType::Text;
        // Emptied before the owner is asked, so nothing is left from the last cell. The owner has
        // to add the items during GetEditorType, because the combo box is filled right after it.
        grid_.ClearComboItems();
        if (const auto& get = grid_.handlers_.GetEditorType) get(index.column(), index.row() + 1, type);
        if (type == TDataGrid::EEditorType::ComboList) {
            auto* combo = new QComboBox(parent);
            for (const std::string& item : grid_.ComboItems()) combo->addItem(ToQ(item));
            return combo;
        }
        if (type == TDataGrid::EEditorType::Date || type == TDataGrid::EEditorType::Time) {
            // Dates and times share this editor and differ only in the display format.
            auto* picker = new QDateTimeEdit(parent);
            picker->setTimeSpec(Qt::UTC);  // the owner's wall-clock value, never shifted by Qt
            picker->setDisplayFormat(ToQ(type == TDataGrid::EEditorType::Date ? grid_.dateEditorFormat_
                                                                                : grid_.timeEditorFormat_));
            picker->setFrame(false);
            return picker;
        }
        auto* edit = new QLineEdit(parent);
        edit->setFrame(false);
        // The patterns also let through unfinished input such as an empty text or a lone minus
        // sign, so CellValidate has to cope with those. Float takes a point or a comma.
        if (type == TDataGrid::EEditorType::Integer)
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*")), edit));
        else if (type == TDataGrid::EEditorType::Float)
            edit->setValidator(
                new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*([.,][0-9]*)?")), edit));
        return edit;
    }

    // Fills the editor from the cell's text, which GetEditText may replace first. A text that is
    // not among a combo box's items gives index -1 and leaves nothing chosen.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        std::string text = FromQ(index.data(Qt::EditRole).toString());
        if (const auto& get = grid_.handlers_.GetEditText) get(index.column(), index.row() + 1, text);
        if (auto* picker = qobject_cast<QDateTimeEdit*>(editor)) {
            QDateTime value = QDateTime::fromString(ToQ(text), QString::fromLatin1(TDataGrid::DateTimeEditForm));
            // The text is parsed as local time; this relabels it as UTC with the same hour and
            // minute, so the picker, also in UTC, shows the digits unshifted.
            value.setTimeSpec(Qt::UTC);
            // A text that does not parse leaves the picker at its own starting value.
            if (value.isValid()) picker->setDateTime(value);
        } else if (auto* combo = qobject_cast<QComboBox*>(editor))
            combo->setCurrentIndex(combo->findText(ToQ(text)));
        else if (auto* edit = qobject_cast<QLineEdit*>(editor))
            edit->setText(ToQ(text));
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        std::string text;
        if (auto* picker = qobject_cast<QDateTimeEdit*>(editor))
            text = FromQ(picker->dateTime().toString(QString::fromLatin1(TDataGrid::DateTimeEditForm)));
        else if (auto* combo = qobject_cast<QComboBox*>(editor))
            text = FromQ(combo->currentText());
        else if (auto* edit = qobject_cast<QLineEdit*>(editor))
            text = FromQ(edit->text());
        // Without a validator every text is accepted. For a date or time this call is where the
        // value reaches the owner, since setData is skipped for pickers below.
        bool valid = true;
        if (const auto& validate = grid_.handlers_.CellValidate) validate(index.column(), index.row() + 1, text, valid);
        // A date or time cell shows the owner's own form of the value, which
        // its next fill writes; the exchange form never reaches the cell.
        if (valid && !qobject_cast<QDateTimeEdit*>(editor)) model->setData(index, ToQ(text), Qt::EditRole);
    }

private:
    TDataGrid& grid_;
};

// The model and the delegate are made as children of the grid, so Qt deletes them along with it.
TDataGrid::TDataGrid(QWidget* parent) : QTableView(parent), cells_(new TDataGridModel(*this))
{
    setModel(cells_);
    setItemDelegate(new TDataGridDelegate(*this));
    setFont(UiFont(8));
    verticalHeader()->hide();
    // The vertical header is hidden, yet its sections still set the height of the rows.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    // Limits how many rows are measured when a column is fitted to its contents; measuring them
    // all would also have every unwritten row written.
    horizontalHeader()->setResizeContentsPrecision(AutoSizeSampleRows);
    // The delegate draws the cell borders itself.
    setShowGrid(false);
    // Makes one step of the vertical scroll bar one row, which SetTopRow and wheelEvent count on.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setWordWrap(false);
    // Highlighted sections may turn bold, and TitleWidthHint leaves no room for that.
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    QObject::connect(horizontalHeader(), &QHeaderView::sectionMoved, this, [this] {
        if (handlers_.ColumnMoved) handlers_.ColumnMoved();
    });
    // Until told otherwise the grid selects whole rows, and columns cannot be moved, sized or
    // edited.
    SetOptions(RowSelect);
}

// A new owner replaces all handlers of the one before; nothing is merged. The pointer serves only
// as a key for ClearHandlers.
void TDataGrid::SetHandlers(const void* owner, THandlers handlers)
{
    handlerOwner_ = owner;
    handlers_ = std::move(handlers);
}

// An owner replaced in the meantime may still call this as it goes away; the check keeps it from
// removing its successor's handlers.
void TDataGrid::ClearHandlers(const void* owner)
{
    if (owner != handlerOwner_) return;
    handlerOwner_ = nullptr;
    handlers_ = THandlers();
}

// The flags replace the earlier ones altogether, so a caller passes every option it wants to keep.
// One row or one cell is selected at a time in either mode.
void TDataGrid::SetOptions(unsigned options)
{
    options_ = options;
    horizontalHeader()->setSectionsMovable(options & ColMoving);
    horizontalHeader()->setSectionResizeMode(options & ColSizing ? QHeaderView::Interactive : QHeaderView::Fixed);
    setSelectionBehavior(options & RowSelect ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(options & Editing ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                            QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked
                                      : QAbstractItemView::NoEditTriggers);
    // Without editing no editor may stay open: it would hold back refreshes
    // and still write its value later.
    if (!(options & Editing)) EndEdit();
}

void TDataGrid::SetSelectionMixing(bool on, int factor)
{
    mixSelection_ = on;
    mixFactor_ = std::clamp(factor, 0, 100);
}

// Zero or less hands the wheel back to Qt's own scrolling.
void TDataGrid::SetWheelIncrement(int rows) { wheelIncrement_ = std::max(rows, 0); }

void TDataGrid::SetFocusRectHidden(bool hidden) { focusRectHidden_ = hidden; }

int TDataGrid::ColumnCount() const { return cells_->columnCount(); }

// Counts the header too: an empty grid has 1 row, and the last data row is RowCount() - 1.
int TDataGrid::RowCount() const { return cells_->rowCount() + 1; }

void TDataGrid::SetColumnCount(int count)
{
    cells_->SetColumnCount(std::max(count, 0));
    // Keeps one entry per column; 0 means that no width has been kept yet.
    hiddenWidths_.resize(static_cast<std::size_t>(ColumnCount()), 0);
}

// What is restored is the grid's own choice, not whether updates are on: a
// parent that holds them off (a page being switched) turns them on again
// only for children that did not switch them off themselves.
TDataGrid::TBulkChange::TBulkChange(TDataGrid& grid)
    : grid_(grid), updates_(!grid.testAttribute(Qt::WA_ForceUpdatesDisabled))
{
    // Stops both the repaints and the signals for single cells. A nested bulk change finds updates
    // already off and so leaves them off when it ends.
    grid_.setUpdatesEnabled(false);
    grid_.cells_->BeginBulk();
}

TDataGrid::TBulkChange::~TBulkChange()
{
    // The gathered signal goes out while updates are still off, so the grid is painted once they
    // come back on, not before.
    grid_.cells_->EndBulk();
    grid_.setUpdatesEnabled(updates_);
}

// The count includes the header: 11 gives 10 data rows, and 1 or less leaves the header alone.
void TDataGrid::SetRowCount(int count) { cells_->SetRowCount(std::max(count, 1) - 1); }

void TDataGrid::InsertRows(int row, int count)
{
    // Row 1 puts the new rows on top, and RowCount() adds them after the last row.
    if (row < 1 || row > RowCount()) return;
    cells_->InsertRows(row - 1, count);
}

// Fixed columns are refused by edit() and flagged to GetCellColor. They go by data column, so a
// column keeps its status when it is moved.
void TDataGrid::SetFixedCols(int count) { fixedCols_ = std::max(count, 0); }

bool TDataGrid::IsFixedCell(int column, int row) const { return row < FixedRows() || column < fixedCols_; }

void TDataGrid::ClearColumnHeaders() { cells_->ClearHeader(); }

void TDataGrid::SetColumnHeaders(const std::vector<std::string>& titles)
{
    // Titles beyond the last column are ignored, and columns beyond the last title keep the one
    // they have.
    for (std::size_t c = 0; c < titles.size() && static_cast<int>(c) < ColumnCount(); ++c)
        SetCell(static_cast<int>(c), 0, titles[c]);
}

// A position outside the grid reads as an empty text, just like a blank cell. Reading may run the
// owner's WriteRow.
std::string TDataGrid::Cell(int column, int row) const
{
    const TDataGridModel::TCell* cell = cells_->Read(column, row);
    return cell ? cell->Text : std::string();
}

void TDataGrid::LeaveRowsUnwritten(int firstRow, int lastRow) { cells_->LeaveUnwritten(firstRow, lastRow); }

bool TDataGrid::IsRowUnwritten(int row) const { return cells_->IsUnwritten(row); }

// Row 0 sets a column title; a position outside the grid is ignored. Setting one cell of an
// unwritten row has the owner write the whole row first.
void TDataGrid::SetCell(int column, int row, const std::string& text)
{
    // A refresh rewrites every cell; an unchanged text costs no change signal.
    TDataGridModel::TCell* cell = cells_->Write(column, row);
    if (!cell || cell->Text == text) return;
    cell->Text = text;
    cells_->Changed(column, row);
}

QColor TDataGrid::CellColour(int column, int row) const
{
    const TDataGridModel::TCell* cell = cells_->Read(column, row);
    return cell && cell->HasColour ? QColor(cell->Colour) : QColor();
}

void TDataGrid::SetCellColour(int column, int row, const QColor& colour)
{
    TDataGridModel::TCell* cell = cells_->Write(column, row);
    if (!cell) return;
    const bool has = colour.isValid();
    // An invalid colour removes the cell's own. Storing 0 with it makes a second removal compare
    // as unchanged, so it sends no signal.
    const QRgb rgb = has ? colour.rgb() : 0;
    if (cell->HasColour == has && cell->Colour == rgb) return;
    cell->HasColour = has;
    cell->Colour = rgb;
    cells_->Changed(column, row);
}

void TDataGrid::SetCellFontStyle(int column, int row, bool bold, bool italic)
{
    // Titles take no font style, as headerData would not pass it on.
    TDataGridModel::TCell* cell = row > 0 ? cells_->Write(column, row) : nullptr;
    if (!cell || (cell->Bold == bold && cell->Italic == italic)) return;
    cell->Bold = bold;
    cell->Italic = italic;
    cells_->Changed(column, row);
}

// Gives the same font the model hands the view; the header and positions outside the grid get the
// grid's plain font.
QFont TDataGrid::CellFont(int column, int row) const
{
    const TDataGridModel::TCell* cell = row > 0 ? cells_->Read(column, row) : nullptr;
    QFont f = font();
    if (cell && (cell->Bold || cell->Italic)) {
        f.setBold(cell->Bold);
        f.setItalic(cell->Italic);
    }
    return f;
}

void TDataGrid::SetCellProgress(int column, int row, int percent)
{
    TDataGridModel::TCell* cell = row > 0 ? cells_->Write(column, row) : nullptr;
    if (!cell) return;
    // 0 percent is still a progress cell with an empty bar, and HasCellProgress answers true for
    // it; only RemoveCellProgress sets the -1 that means none.
    const auto value = static_cast<std::int8_t>(std::clamp(percent, 0, 100));
    if (cell->Progress == value) return;
    cell->Progress = value;
    cells_->Changed(column, row);
}

void TDataGrid::RemoveCellProgress(int column, int row)
{
    TDataGridModel::TCell* cell = row > 0 ? cells_->Write(column, row) : nullptr;
    if (!cell || cell->Progress < 0) return;
    cell->Progress = -1;
    cells_->Changed(column, row);
}

bool TDataGrid::HasCellProgress(int column, int row) const
{
    const TDataGridModel::TCell* cell = row > 0 ? cells_->Read(column, row) : nullptr;
    return cell && cell->Progress >= 0;
}

// A data column is Qt's logical index and stays with its contents; the display position changes as
// columns are moved. Hidden columns take up a position too.
int TDataGrid::DataColumnAt(int displayPosition) const { return horizontalHeader()->logicalIndex(displayPosition); }

int TDataGrid::DisplayPositionOf(int column) const { return horizontalHeader()->visualIndex(column); }

// The rightmost column on screen, not the highest data column; -1 when all are hidden.
int TDataGrid::LastColumn() const
{
    const std::vector<int> visible = VisibleColumns();
    return visible.empty() ? -1 : visible.back();
}

// Lists data columns in display order, which copies and exports follow: with the order 2, 0, 1 and
// column 0 hidden it gives 2, 1.
std::vector<int> TDataGrid::VisibleColumns() const
{
    std::vector<int> columns;
    for (int p = 0; p < ColumnCount(); ++p) {
        const int column = DataColumnAt(p);
        if (column >= 0 && !isColumnHidden(column)) columns.push_back(column);
    }
    return columns;
}

bool TDataGrid::IsColumnVisible(int column) const
{
    return column >= 0 && column < ColumnCount() && !isColumnHidden(column);
}

void TDataGrid::SetColumnVisible(int column, bool visible)
{
    // Leaving early when nothing changes also protects the kept width: hiding a hidden column
    // again would overwrite it with 0.
    if (column < 0 || column >= ColumnCount() || visible == IsColumnVisible(column)) return;
    if (hiddenWidths_.size() < static_cast<std::size_t>(ColumnCount()))
        hiddenWidths_.resize(static_cast<std::size_t>(ColumnCount()), 0);
    int& kept = hiddenWidths_[static_cast<std::size_t>(column)];
    if (!visible) {
        // Taken before hiding, because Qt reports a width of 0 for a hidden column.
        kept = columnWidth(column);
        setColumnHidden(column, true);
    } else {
        setColumnHidden(column, false);
        if (kept > 0) setColumnWidth(column, kept);
    }
}

void TDataGrid::ResetColumnOrder()
{
    QHeaderView* header = horizontalHeader();
    for (int column = 0; column < ColumnCount(); ++column) {
        SetColumnVisible(column, true);
        // Working from the left, each move leaves the positions already settled alone: 2, 0, 1
        // becomes 0, 2, 1 and then 0, 1, 2. Each move also calls the owner's ColumnMoved.
        if (header->visualIndex(column) != column) header->moveSection(header->visualIndex(column), column);
    }
}

void TDataGrid::AutoSizeColumns(int extra)
{
    for (int column : VisibleColumns()) {
        if (twoLineTitles_) {
            const int title = horizontalHeader()->isHidden() ? 0 : TitleWidthHint(column);
            // resizeColumnToContents would use the header's own hint for the title, so the width
            // of the cells and that of the two-line title are combined by hand.
            setColumnWidth(column, std::max(sizeHintForColumn(column), title) + extra);
            continue;
        }
        resizeColumnToContents(column);
        setColumnWidth(column, columnWidth(column) + extra);
    }
    // Comes last, because the measured rows may hold shorter numbers than the widest one and leave
    // the column too narrow for it.
    for (const auto& entry : widestNumbers_) KeepWidestNumberWhole(entry.first);
}

void TDataGrid::SetWidestNumber(int column, const std::string& widest, int extra)
{
    if (column < 0 || column >= ColumnCount()) return;
    // An empty text lifts the lower limit but leaves the column at its present width.
    if (widest.empty()) {
        widestNumbers_.erase(column);
        return;
    }
    const QFontMetrics metrics = fontMetrics();
    // Digits can differ in width within a font, so each digit of the sample is replaced by the
    // widest: if that is 8, then 12.5 is measured as 88.8.
    QChar widestDigit = u'0';
    for (char16_t digit = u'1'; digit <= u'9'; ++digit)
        if (metrics.horizontalAdvance(QChar(digit)) > metrics.horizontalAdvance(widestDigit)) widestDigit = digit;
    QString text = ToQ(widest);
    for (QChar& c : text)
        if (c.isDigit()) c = widestDigit;
    // Told again unchanged, it leaves a column the operator narrowed since as it is.
    std::pair<QString, int>& kept = widestNumbers_[column];
    if (kept == std::pair{text, extra}) return;
    kept = {text, extra};
    KeepWidestNumberWhole(column);
}

void TDataGrid::KeepWidestNumberWhole(int column)
{
    const auto found = widestNumbers_.find(column);
    // An entry outlives its column when the column count shrinks, hence the second test.
    if (found == widestNumbers_.end() || column >= ColumnCount()) return;
    // The cell's width as the delegate asks for it: the text and the style's margins.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.text = found->second.first;
    const int needed =
        style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).width() + found->second.second;
    if (IsColumnVisible(column)) {
        // Only ever widens: with 80 needed, a column of 60 becomes 80 and one of 100 stays.
        if (columnWidth(column) < needed) setColumnWidth(column, needed);
        return;
    }
    // A hidden column comes back at the width it had when hidden.
    if (hiddenWidths_.size() < static_cast<std::size_t>(ColumnCount()))
        hiddenWidths_.resize(static_cast<std::size_t>(ColumnCount()), 0);
    int& kept = hiddenWidths_[static_cast<std::size_t>(column)];
    kept = std::max(kept, needed);
}

void TDataGrid::SetTwoLineTitles(bool on)
{
    twoLineTitles_ = on;
    QHeaderView* header = horizontalHeader();
    header->setDefaultAlignment(on ? Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap)
                                   : Qt::Alignment(Qt::AlignCenter));
    // A title too wide for its column wraps rather than losing its end.
    if (on) header->setTextElideMode(Qt::ElideNone);
    FitHeaderHeight();
}

// Finds the narrowest width at which the title fits on two lines. A title without a blank needs
// its full width.
int TDataGrid::TitleWidthHint(int column) const
{
    QHeaderView* header = horizontalHeader();
    const QString title = model()->headerData(column, Qt::Horizontal).toString();
    const QFontMetrics metrics = header->fontMetrics();
    int widestLine = metrics.horizontalAdvance(title);
    // Tries each blank as the line break and keeps the one whose longer half is shortest. Counting
    // letters for widths, "Total run time" needs 8 when broken after "Total" and 9 after "run", so
    // 8 is kept.
    for (qsizetype blank = title.indexOf(' '); blank >= 0; blank = title.indexOf(' ', blank + 1)) {
        const int lines =
            std::max(metrics.horizontalAdvance(title.left(blank)), metrics.horizontalAdvance(title.mid(blank + 1)));
        widestLine = std::min(widestLine, lines);
    }
    // The label's margins and the section's dividing line. The header's own
    // hint also keeps room for a bold title, which this grid never shows
    // (its sections are not highlighted).
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    return widestLine + 2 * margin + 1;
}

void TDataGrid::FitHeaderHeight()
{
    QHeaderView* header = horizontalHeader();
    // With two-line titles off the minimum goes back to 0, which leaves the height to the header.
    int height = 0;
    if (twoLineTitles_) {
        QStyleOptionHeader option;
        option.initFrom(header);
        // Any one-line text will do, as only the height is used: the style's height for one line
        // with its margins, plus the spacing of a second.
        option.text = QStringLiteral("X");
        const QSize oneLine = header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header);
        height = oneLine.height() + header->fontMetrics().lineSpacing();
    }
    header->setMinimumHeight(height);
    // The table view gives its header room here; without the call the new height would wait for
    // the next layout.
    updateGeometries();
}

// The header's height is measured from the font, so it is measured again after the base class has
// dealt with the change.
void TDataGrid::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange && twoLineTitles_) FitHeaderHeight();
}

std::string TDataGrid::ColumnStatesToString() const
{
    std::vector<TGridColumnLayout::TColumn> columns;
    // Columns are listed in display order, so their place in the text is all that records the
    // order.
    for (int p = 0; p < ColumnCount(); ++p) {
        const int column = DataColumnAt(p);
        const bool visible = IsColumnVisible(column);
        const auto at = static_cast<std::size_t>(column);
        // Qt would give 0 for a hidden column, so the width it had before hiding is saved instead.
        const int width = visible ? columnWidth(column) : at < hiddenWidths_.size() ? hiddenWidths_[at] : 0;
        columns.push_back({column, width, visible});
    }
    return TGridColumnLayout::ToText(columns);
}

bool TDataGrid::StringToColumnStates(const std::string& text)
{
    const int count = ColumnCount();
    std::vector<TGridColumnLayout::TColumn> columns;
    // A refused text leaves the grid as it was.
    if (!TGridColumnLayout::FromText(text, count, columns)) return false;
    QHeaderView* header = horizontalHeader();
    for (int p = 0; p < count; ++p) {
        const TGridColumnLayout::TColumn& s = columns[static_cast<std::size_t>(p)];
        // The order of steps matters: the column is shown first and hidden last, because hiding is
        // what stores its width in hiddenWidths_, and by then the restored width must be in place.
        SetColumnVisible(s.Column, true);
        header->moveSection(header->visualIndex(s.Column), p);
        setColumnWidth(s.Column, s.Width);
        // The saved width may be too narrow for the widest number known now.
        KeepWidestNumberWhole(s.Column);
        SetColumnVisible(s.Column, s.Visible);
    }
    return true;
}

// Goes by the current cell, not by what is selected; -1 when there is none.
int TDataGrid::SelectedRow() const { return currentIndex().isValid() ? currentIndex().row() + 1 : -1; }

void TDataGrid::SetSelectedRow(int row)
{
    if (row < 1 || row >= RowCount()) {
        // A row outside the data, the header included, clears the selection. The last column is
        // kept, so the next row selected lands in the same one.
        const int keep = lastCurrentColumn_;
        selectionModel()->clear();
        lastCurrentColumn_ = keep;
        return;
    }
    int column = lastCurrentColumn_;
    // The remembered column may have been hidden or removed since; the leftmost visible one then
    // takes its place.
    if (column < 0 || column >= ColumnCount() || isColumnHidden(column)) {
        const std::vector<int> visible = VisibleColumns();
        column = visible.empty() ? 0 : visible.front();
    }
    const auto command = options_ & RowSelect ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                                              : QItemSelectionModel::ClearAndSelect;
    selectionModel()->setCurrentIndex(model()->index(row - 1, column), command);
}

void TDataGrid::SelectCell(int column, int row)
{
    if (row < 1 || row >= RowCount() || column < 0 || column >= ColumnCount()) return;
    // Without the Rows flag this selects the single cell even under RowSelect. Going straight to
    // the selection model, it does not ask CanSelectCell either.
    selectionModel()->setCurrentIndex(model()->index(row - 1, column), QItemSelectionModel::ClearAndSelect);
}

// Gives -1 when there are no data rows, and 1 when the view finds no row at its top edge.
int TDataGrid::TopRow() const
{
    if (RowCount() < 2) return -1;
    const int row = rowAt(0);
    return row < 0 ? 1 : row + 1;
}

void TDataGrid::SetTopRow(int row)
{
    if (row < 1 || row >= RowCount()) return;
    // Rows just inserted widen the scroll range only at the next layout.
    executeDelayedItemsLayout();
    verticalScrollBar()->setValue(verticalHeader()->visualIndex(row - 1));
}

void TDataGrid::ClearCellSelection()
{
    const int keep = lastCurrentColumn_;
    selectionModel()->clear();
    lastCurrentColumn_ = keep;
}

bool TDataGrid::IsEditorActive() const { return state() == QAbstractItemView::EditingState; }

// Saves the open value rather than dropping it: commitData runs the delegate's setModelData, with
// CellValidate, and must come before the editor is closed. Closing then calls EditingDone.
void TDataGrid::EndEdit()
{
    if (!IsEditorActive()) return;
    // The view keeps the open editor as the current cell's widget.
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void TDataGrid::ClearComboItems() { comboItems_.clear(); }

void TDataGrid::AddComboItem(const std::string& item) { comboItems_.push_back(item); }

// The owner's handler decides for titles as well. On screen, though, titles follow the header
// view's own alignment; for row 0 this result goes into the plain text.
Qt::Alignment TDataGrid::CellAlignment(int row, int column) const
{
    if (handlers_.GetAlignment) return handlers_.GetAlignment(row, column);
    return row < FixedRows() ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter;
}

std::vector<std::vector<std::string>> TDataGrid::Rows(int firstRow, int lastRow, const std::vector<int>& columns,
                                                      std::vector<std::vector<Qt::Alignment>>* alignments) const
{
    // An empty range, with `lastRow` below `firstRow`, gives no rows. The header may be part of
    // the range as row 0.
    std::vector<std::vector<std::string>> rows;
    for (int r = firstRow; r <= lastRow; ++r) {
        // A row written only for this is dropped again: an export of a long
        // survey does not keep every row's texts.
        const bool unwritten = cells_->IsUnwritten(r);
        std::vector<std::string> cells;
        for (int column : columns) cells.push_back(Cell(column, r));
        if (alignments) {
            std::vector<Qt::Alignment>& aligned = alignments->emplace_back();
            for (int column : columns) aligned.push_back(CellAlignment(r, column));
        }
        if (unwritten) cells_->Forget(r, r);
        rows.push_back(std::move(cells));
    }
    return rows;
}

std::string TDataGrid::CsvText(char delimiter) const
{
    return JoinRows(Rows(0, RowCount() - 1, VisibleColumns()), delimiter, "\r\n");
}

std::string TDataGrid::PlainText() const
{
    const std::vector<int> columns = VisibleColumns();
    // The alignments read the rows' texts: taken with them, so a row is written once.
    std::vector<std::vector<Qt::Alignment>> alignments;
    const auto rows = Rows(0, RowCount() - 1, columns, &alignments);
    // Widths count UTF-16 units of the QString, not UTF-8 bytes, so an accented letter stored in
    // two bytes still takes one place.
    std::vector<int> widths(columns.size(), 0);
    for (const auto& row : rows)
        for (std::size_t c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], static_cast<int>(ToQ(row[c]).size()));

    std::string out;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        QString line;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const QString cell = ToQ(rows[r][c]);
            const int pad = widths[c] - static_cast<int>(cell.size());
            const Qt::Alignment align = alignments[r][c];
            // A cell of 3 in a column of 8 has 5 blanks to place: all on the left when
            // right-aligned, 2 left and 3 right when centred, all on the right otherwise.
            const int left = align & Qt::AlignRight ? pad : align & Qt::AlignHCenter ? pad / 2 : 0;
            if (c > 0) line += QStringLiteral("  ");
            line += QString(left, QLatin1Char(' ')) + cell + QString(pad - left, QLatin1Char(' '));
        }
        while (line.endsWith(QLatin1Char(' '))) line.chop(1);
        out += FromQ(line) + "\r\n";
    }
    return out;
}

void TDataGrid::WriteFile(const std::string& path, const std::string& bytes) const
{
    const qvp::EReplaceFile written = qvp::ReplaceFile(path, bytes);
    if (written == qvp::EReplaceFile::Done) return;
    // Read at once, before another call can overwrite errno.
    const int reason = errno;
    throw EGridExportError(qvp::UnableToWriteText(path, written, reason));
}

void TDataGrid::SaveToCsv(const std::string& path, char delimiter) const { WriteFile(path, CsvText(delimiter)); }

void TDataGrid::SaveToText(const std::string& path) const { WriteFile(path, PlainText()); }

void TDataGrid::CopyToClipboard(char delimiter) const
{
    // Takes the whole grid with its titles; rows end in a plain line feed here, where the CSV file
    // has carriage returns too.
    QApplication::clipboard()->setText(ToQ(JoinRows(Rows(0, RowCount() - 1, VisibleColumns()), delimiter, "\n")));
}

void TDataGrid::CopySelectionToClipboard(char delimiter) const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    // With nothing selected the clipboard keeps what it holds.
    if (selected.isEmpty()) return;
    // Starting past the last row and before the first makes the first index set both ends.
    int firstRow = cells_->rowCount(), lastRow = -1;
    for (const QModelIndex& i : selected) {
        firstRow = std::min(firstRow, i.row());
        lastRow = std::max(lastRow, i.row());
    }
    std::vector<int> columns;
    for (int column : VisibleColumns())
        if (std::any_of(selected.begin(), selected.end(), [column](const QModelIndex& i) { return i.column() == column; }))
            columns.push_back(column);
    // Copies the full block between the outermost selected rows, in display order and without
    // titles; the +1 turns model rows into grid rows.
    QApplication::clipboard()->setText(ToQ(JoinRows(Rows(firstRow + 1, lastRow + 1, columns), delimiter, "\n")));
}

// Attempts to open an editor pass through here, by key, by mouse or from code, so this is where
// fixed cells and the owner's refusal take effect.
bool TDataGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (!(options_ & Editing) || !index.isValid()) return false;
    const int row = index.row() + 1;
    if (IsFixedCell(index.column(), row)) return false;
    if (handlers_.CanEditCell && !handlers_.CanEditCell(row, index.column())) return false;
    return QTableView::edit(index, trigger, event);
}

QItemSelectionModel::SelectionFlags TDataGrid::selectionCommand(const QModelIndex& index, const QEvent* event) const
{
    // Asked only when single cells are selected. NoUpdate leaves the selection as it was.
    if (index.isValid() && !(options_ & RowSelect) && handlers_.CanSelectCell &&
        !handlers_.CanSelectCell(index.column(), index.row() + 1))
        return QItemSelectionModel::NoUpdate;
    return QTableView::selectionCommand(index, event);
}

void TDataGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTableView::closeEditor(editor, hint);
    // Runs for accepted and cancelled edits alike, after the base class has closed the editor.
    // With a hint such as EditNextItem the next cell's editor may be open by then.
    if (handlers_.EditingDone) handlers_.EditingDone();
}

void TDataGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // Clearing the selection makes the current index invalid; skipping that case preserves the
    // column for SetSelectedRow.
    if (current.isValid()) lastCurrentColumn_ = current.column();
    QTableView::currentChanged(current, previous);
}

void TDataGrid::showEvent(QShowEvent* event)
{
    QTableView::showEvent(event);
    // Called each time the grid is shown, not just the first.
    if (handlers_.Shown) handlers_.Shown();
}

void TDataGrid::wheelEvent(QWheelEvent* event)
{
    if (wheelIncrement_ <= 0) {
        QTableView::wheelEvent(event);
        return;
    }
    // Fine wheels send parts of a step, which add up here: three turns of 50 against a step of 120
    // make 150, so one notch scrolls and 30 carries over.
    wheelRemainder_ += event->angleDelta().y();
    const int notches = wheelRemainder_ / QWheelEvent::DefaultDeltasPerStep;
    wheelRemainder_ %= QWheelEvent::DefaultDeltasPerStep;
    QScrollBar* bar = verticalScrollBar();
    // A positive delta means scrolling up, hence the minus; the bar keeps the value within its
    // range.
    bar->setValue(bar->value() - notches * wheelIncrement_);
    // Accepted even at either end of the rows, so a scrolling parent does not move instead.
    event->accept();
}
