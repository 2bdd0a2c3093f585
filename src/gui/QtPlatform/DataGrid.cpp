#include "QtPlatform/DataGrid.h"

#include <algorithm>
#include <cstdio>

#include <QAnyStringView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QWheelEvent>

#include "QtPlatform/Fonts.h"
#include "ViewFramework/GridColumnLayout.h"
#include "platform/ReplaceFile.h"

namespace {

constexpr int ProgressRole = Qt::UserRole + 1;

QString ToQ(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

std::string FromQ(const QString& text) { return text.toUtf8().toStdString(); }

QColor Mix(const QColor& base, const QColor& selection, int selectionShare)
{
    const double s = std::clamp(selectionShare, 0, 100) / 100.0;
    auto channel = [s](int b, int h) { return static_cast<int>(b * (1.0 - s) + h * s); };
    return QColor(channel(base.red(), selection.red()), channel(base.green(), selection.green()),
                  channel(base.blue(), selection.blue()));
}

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

// Draws the cells in the owner's colours and opens the column's editor.
class TDataGridDelegate : public QStyledItemDelegate {
public:
    explicit TDataGridDelegate(TDataGrid& grid) : QStyledItemDelegate(&grid), grid_(grid) {}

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
        QBrush brush(cellColour.isValid() ? cellColour : opt.palette.color(QPalette::Base));
        QFont font = opt.font;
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
                opt.palette.setColor(QPalette::Text, opt.palette.color(QPalette::HighlightedText));
            }
        }
        painter->fillRect(opt.rect, brush);
        opt.backgroundBrush = Qt::NoBrush;

        const QVariant progress = index.data(ProgressRole);
        if (progress.isValid()) {
            QRect bar = opt.rect.adjusted(2, 2, -2, -2);
            bar.setWidth(bar.width() * std::clamp(progress.toInt(), 0, 100) / 100);
            painter->fillRect(bar, opt.palette.color(QPalette::Highlight).lighter(150));
        }

        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

        // Cell borders: below every data cell, and right of the last column.
        painter->save();
        painter->setPen(QPen(opt.palette.color(QPalette::Mid), 1));
        painter->drawLine(opt.rect.bottomLeft(), opt.rect.bottomRight());
        if (column == grid_.LastColumn()) painter->drawLine(opt.rect.topRight(), opt.rect.bottomRight());
        painter->restore();
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        TDataGrid::EEditorType type = TDataGrid::EEditorType::Text;
        grid_.ClearComboItems();
        if (const auto& get = grid_.handlers_.GetEditorType) get(index.column(), index.row() + 1, type);
        if (type == TDataGrid::EEditorType::ComboList) {
            auto* combo = new QComboBox(parent);
            for (const std::string& item : grid_.ComboItems()) combo->addItem(ToQ(item));
            return combo;
        }
        if (type == TDataGrid::EEditorType::Date || type == TDataGrid::EEditorType::Time) {
            auto* picker = new QDateTimeEdit(parent);
            picker->setTimeSpec(Qt::UTC);  // the owner's wall-clock value, never shifted by Qt
            picker->setDisplayFormat(ToQ(type == TDataGrid::EEditorType::Date ? grid_.dateEditorFormat_
                                                                                : grid_.timeEditorFormat_));
            picker->setFrame(false);
            return picker;
        }
        auto* edit = new QLineEdit(parent);
        edit->setFrame(false);
        if (type == TDataGrid::EEditorType::Integer)
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*")), edit));
        else if (type == TDataGrid::EEditorType::Float)
            edit->setValidator(
                new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*([.,][0-9]*)?")), edit));
        return edit;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        std::string text = FromQ(index.data(Qt::EditRole).toString());
        if (const auto& get = grid_.handlers_.GetEditText) get(index.column(), index.row() + 1, text);
        if (auto* picker = qobject_cast<QDateTimeEdit*>(editor)) {
            QDateTime value = QDateTime::fromString(ToQ(text), QString::fromLatin1(TDataGrid::DateTimeEditForm));
            value.setTimeSpec(Qt::UTC);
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
        bool valid = true;
        if (const auto& validate = grid_.handlers_.CellValidate) validate(index.column(), index.row() + 1, text, valid);
        // A date or time cell shows the owner's own form of the value, which
        // its next fill writes; the exchange form never reaches the cell.
        if (valid && !qobject_cast<QDateTimeEdit*>(editor)) model->setData(index, ToQ(text), Qt::EditRole);
    }

private:
    TDataGrid& grid_;
};

TDataGrid::TDataGrid(QWidget* parent) : QTableWidget(parent)
{
    setItemDelegate(new TDataGridDelegate(*this));
    setFont(UiFont(8));
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    setShowGrid(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setWordWrap(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    QObject::connect(horizontalHeader(), &QHeaderView::sectionMoved, this, [this] {
        if (handlers_.ColumnMoved) handlers_.ColumnMoved();
    });
    SetOptions(RowSelect);
}

void TDataGrid::SetHandlers(const void* owner, THandlers handlers)
{
    handlerOwner_ = owner;
    handlers_ = std::move(handlers);
}

void TDataGrid::ClearHandlers(const void* owner)
{
    if (owner != handlerOwner_) return;
    handlerOwner_ = nullptr;
    handlers_ = THandlers();
}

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

void TDataGrid::SetWheelIncrement(int rows) { wheelIncrement_ = std::max(rows, 0); }

void TDataGrid::SetFocusRectHidden(bool hidden) { focusRectHidden_ = hidden; }

void TDataGrid::SetColumnCount(int count)
{
    setColumnCount(std::max(count, 0));
    hiddenWidths_.resize(static_cast<std::size_t>(columnCount()), 0);
}

void TDataGrid::SetRowCount(int count) { setRowCount(std::max(count, 1) - 1); }

void TDataGrid::InsertRows(int row, int count)
{
    if (row < 1 || row > RowCount()) return;
    for (int i = 0; i < count; ++i) insertRow(row - 1);
}

void TDataGrid::SetFixedCols(int count) { fixedCols_ = std::max(count, 0); }

bool TDataGrid::IsFixedCell(int column, int row) const { return row < FixedRows() || column < fixedCols_; }

void TDataGrid::ClearColumnHeaders()
{
    for (int c = 0; c < columnCount(); ++c) delete takeHorizontalHeaderItem(c);
}

void TDataGrid::SetColumnHeaders(const std::vector<std::string>& titles)
{
    for (std::size_t c = 0; c < titles.size() && static_cast<int>(c) < columnCount(); ++c)
        setHorizontalHeaderItem(static_cast<int>(c), new QTableWidgetItem(ToQ(titles[c])));
}

QTableWidgetItem* TDataGrid::Item(int column, int row)
{
    if (column < 0 || column >= columnCount() || row < 0 || row >= RowCount()) return nullptr;
    if (row == 0) {
        if (!horizontalHeaderItem(column)) setHorizontalHeaderItem(column, new QTableWidgetItem());
        return horizontalHeaderItem(column);
    }
    QTableWidgetItem* it = item(row - 1, column);
    if (!it) {
        it = new QTableWidgetItem();
        setItem(row - 1, column, it);
    }
    return it;
}

const QTableWidgetItem* TDataGrid::Item(int column, int row) const
{
    if (column < 0 || column >= columnCount() || row < 0 || row >= RowCount()) return nullptr;
    return row == 0 ? horizontalHeaderItem(column) : item(row - 1, column);
}

std::string TDataGrid::Cell(int column, int row) const
{
    const QTableWidgetItem* it = Item(column, row);
    return it ? FromQ(it->text()) : std::string();
}

void TDataGrid::SetCell(int column, int row, const std::string& text)
{
    // A refresh rewrites every cell: an unchanged text is compared where it
    // stands, costing neither a copy nor a change signal, and a long grid
    // keeps no second copy of its texts.
    QTableWidgetItem* it = Item(column, row);
    if (!it) return;
    if (!QAnyStringView::equal(it->text(), QUtf8StringView(text.data(), static_cast<qsizetype>(text.size()))))
        it->setText(ToQ(text));
}

QColor TDataGrid::CellColour(int column, int row) const
{
    const QTableWidgetItem* it = Item(column, row);
    if (!it) return QColor();
    const QVariant v = it->data(Qt::BackgroundRole);
    return v.isValid() ? v.value<QBrush>().color() : QColor();
}

void TDataGrid::SetCellColour(int column, int row, const QColor& colour)
{
    QTableWidgetItem* it = Item(column, row);
    if (!it) return;
    const QVariant now = it->data(Qt::BackgroundRole);
    if (!colour.isValid()) {
        if (now.isValid()) it->setData(Qt::BackgroundRole, QVariant());
        return;
    }
    if (!now.isValid() || now.value<QBrush>() != QBrush(colour)) it->setData(Qt::BackgroundRole, QBrush(colour));
}

void TDataGrid::SetCellFontStyle(int column, int row, bool bold, bool italic)
{
    if (row < 1) return;
    QTableWidgetItem* it = Item(column, row);
    if (!it) return;
    const QVariant now = it->data(Qt::FontRole);
    if (!bold && !italic) {
        if (now.isValid()) it->setData(Qt::FontRole, QVariant());
        return;
    }
    QFont f = font();
    f.setBold(bold);
    f.setItalic(italic);
    if (!now.isValid() || now.value<QFont>() != f) it->setFont(f);
}

QFont TDataGrid::CellFont(int column, int row) const
{
    const QTableWidgetItem* it = Item(column, row);
    if (!it) return font();
    const QVariant v = it->data(Qt::FontRole);
    return v.isValid() ? v.value<QFont>() : font();
}

void TDataGrid::SetCellProgress(int column, int row, int percent)
{
    if (row > 0)
        if (QTableWidgetItem* it = Item(column, row)) it->setData(ProgressRole, std::clamp(percent, 0, 100));
}

void TDataGrid::RemoveCellProgress(int column, int row)
{
    if (row < 1) return;
    if (QTableWidgetItem* it = item(row - 1, column)) it->setData(ProgressRole, QVariant());
}

bool TDataGrid::HasCellProgress(int column, int row) const
{
    const QTableWidgetItem* it = row > 0 ? item(row - 1, column) : nullptr;
    return it && it->data(ProgressRole).isValid();
}

int TDataGrid::DataColumnAt(int displayPosition) const { return horizontalHeader()->logicalIndex(displayPosition); }

int TDataGrid::DisplayPositionOf(int column) const { return horizontalHeader()->visualIndex(column); }

int TDataGrid::LastColumn() const
{
    const std::vector<int> visible = VisibleColumns();
    return visible.empty() ? -1 : visible.back();
}

std::vector<int> TDataGrid::VisibleColumns() const
{
    std::vector<int> columns;
    for (int p = 0; p < columnCount(); ++p) {
        const int column = DataColumnAt(p);
        if (column >= 0 && !isColumnHidden(column)) columns.push_back(column);
    }
    return columns;
}

bool TDataGrid::IsColumnVisible(int column) const
{
    return column >= 0 && column < columnCount() && !isColumnHidden(column);
}

void TDataGrid::SetColumnVisible(int column, bool visible)
{
    if (column < 0 || column >= columnCount() || visible == IsColumnVisible(column)) return;
    if (hiddenWidths_.size() < static_cast<std::size_t>(columnCount()))
        hiddenWidths_.resize(static_cast<std::size_t>(columnCount()), 0);
    int& kept = hiddenWidths_[static_cast<std::size_t>(column)];
    if (!visible) {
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
    for (int column = 0; column < columnCount(); ++column) {
        SetColumnVisible(column, true);
        if (header->visualIndex(column) != column) header->moveSection(header->visualIndex(column), column);
    }
}

void TDataGrid::AutoSizeColumns(int extra)
{
    for (int column : VisibleColumns()) {
        resizeColumnToContents(column);
        setColumnWidth(column, columnWidth(column) + extra);
    }
}

std::string TDataGrid::ColumnStatesToString() const
{
    std::vector<TGridColumnLayout::TColumn> columns;
    for (int p = 0; p < columnCount(); ++p) {
        const int column = DataColumnAt(p);
        const bool visible = IsColumnVisible(column);
        const auto at = static_cast<std::size_t>(column);
        const int width = visible ? columnWidth(column) : at < hiddenWidths_.size() ? hiddenWidths_[at] : 0;
        columns.push_back({column, width, visible});
    }
    return TGridColumnLayout::ToText(columns);
}

bool TDataGrid::StringToColumnStates(const std::string& text)
{
    const int count = columnCount();
    std::vector<TGridColumnLayout::TColumn> columns;
    if (!TGridColumnLayout::FromText(text, count, columns)) return false;
    QHeaderView* header = horizontalHeader();
    for (int p = 0; p < count; ++p) {
        const TGridColumnLayout::TColumn& s = columns[static_cast<std::size_t>(p)];
        SetColumnVisible(s.Column, true);
        header->moveSection(header->visualIndex(s.Column), p);
        setColumnWidth(s.Column, s.Width);
        SetColumnVisible(s.Column, s.Visible);
    }
    return true;
}

int TDataGrid::SelectedRow() const { return currentRow() >= 0 ? currentRow() + 1 : -1; }

void TDataGrid::SetSelectedRow(int row)
{
    if (row < 1 || row >= RowCount()) {
        const int keep = lastCurrentColumn_;
        selectionModel()->clear();
        lastCurrentColumn_ = keep;
        return;
    }
    int column = lastCurrentColumn_;
    if (column < 0 || column >= columnCount() || isColumnHidden(column)) {
        const std::vector<int> visible = VisibleColumns();
        column = visible.empty() ? 0 : visible.front();
    }
    const auto command = options_ & RowSelect ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                                              : QItemSelectionModel::ClearAndSelect;
    selectionModel()->setCurrentIndex(model()->index(row - 1, column), command);
}

void TDataGrid::SelectCell(int column, int row)
{
    if (row < 1 || row >= RowCount() || column < 0 || column >= columnCount()) return;
    selectionModel()->setCurrentIndex(model()->index(row - 1, column), QItemSelectionModel::ClearAndSelect);
}

void TDataGrid::ClearCellSelection()
{
    const int keep = lastCurrentColumn_;
    selectionModel()->clear();
    lastCurrentColumn_ = keep;
}

bool TDataGrid::IsEditorActive() const { return state() == QAbstractItemView::EditingState; }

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

Qt::Alignment TDataGrid::CellAlignment(int row, int column) const
{
    if (handlers_.GetAlignment) return handlers_.GetAlignment(row, column);
    return row < FixedRows() ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter;
}

std::vector<std::vector<std::string>> TDataGrid::Rows(int firstRow, int lastRow,
                                                      const std::vector<int>& columns) const
{
    std::vector<std::vector<std::string>> rows;
    for (int r = firstRow; r <= lastRow; ++r) {
        std::vector<std::string> cells;
        for (int column : columns) cells.push_back(Cell(column, r));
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
    const auto rows = Rows(0, RowCount() - 1, columns);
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
            const Qt::Alignment align = CellAlignment(static_cast<int>(r), columns[c]);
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
    if (qvp::ReplaceFile(path, bytes) != qvp::EReplaceFile::Done)
        throw EGridExportError("Unable to write to " + path + ".");
}

void TDataGrid::SaveToCsv(const std::string& path, char delimiter) const { WriteFile(path, CsvText(delimiter)); }

void TDataGrid::SaveToText(const std::string& path) const { WriteFile(path, PlainText()); }

void TDataGrid::CopyToClipboard(char delimiter) const
{
    QApplication::clipboard()->setText(ToQ(JoinRows(Rows(0, RowCount() - 1, VisibleColumns()), delimiter, "\n")));
}

void TDataGrid::CopySelectionToClipboard(char delimiter) const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.isEmpty()) return;
    int firstRow = rowCount(), lastRow = -1;
    for (const QModelIndex& i : selected) {
        firstRow = std::min(firstRow, i.row());
        lastRow = std::max(lastRow, i.row());
    }
    std::vector<int> columns;
    for (int column : VisibleColumns())
        if (std::any_of(selected.begin(), selected.end(), [column](const QModelIndex& i) { return i.column() == column; }))
            columns.push_back(column);
    QApplication::clipboard()->setText(ToQ(JoinRows(Rows(firstRow + 1, lastRow + 1, columns), delimiter, "\n")));
}

bool TDataGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (!(options_ & Editing) || !index.isValid()) return false;
    const int row = index.row() + 1;
    if (IsFixedCell(index.column(), row)) return false;
    if (handlers_.CanEditCell && !handlers_.CanEditCell(row, index.column())) return false;
    return QTableWidget::edit(index, trigger, event);
}

QItemSelectionModel::SelectionFlags TDataGrid::selectionCommand(const QModelIndex& index, const QEvent* event) const
{
    if (index.isValid() && !(options_ & RowSelect) && handlers_.CanSelectCell &&
        !handlers_.CanSelectCell(index.column(), index.row() + 1))
        return QItemSelectionModel::NoUpdate;
    return QTableWidget::selectionCommand(index, event);
}

void TDataGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTableWidget::closeEditor(editor, hint);
    if (handlers_.EditingDone) handlers_.EditingDone();
}

void TDataGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    if (current.isValid()) lastCurrentColumn_ = current.column();
    QTableWidget::currentChanged(current, previous);
}

void TDataGrid::wheelEvent(QWheelEvent* event)
{
    if (wheelIncrement_ <= 0) {
        QTableWidget::wheelEvent(event);
        return;
    }
    wheelRemainder_ += event->angleDelta().y();
    const int notches = wheelRemainder_ / QWheelEvent::DefaultDeltasPerStep;
    wheelRemainder_ %= QWheelEvent::DefaultDeltasPerStep;
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->value() - notches * wheelIncrement_);
    event->accept();
}
