/*
 * A list of texts that exchanges drags only with lists of its own kind. A drop changes nothing
 * here: it is passed to the onDrop handler with the source list and the target row, and moving the
 * texts is left to that handler. In a sorted list the header order decides where a text goes,
 * whatever row is asked for.
 */
#include "gui/Reports/ReportListBox.h"

#include <QDropEvent>

#include "core/Reports/ReportHeaders.h"

TReportListBox::TReportListBox(bool sorted, QWidget* parent) : QListWidget(parent), sorted_(sorted)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
}

QListWidgetItem* TReportListBox::AddItem(const QString& text)
{
    InsertItemAt(count(), text);
    // A sorted list chooses the row itself, so the new item is looked up by its text; with equal
    // texts in the list this may be another one of them.
    return item(sorted_ ? row(findItems(text, Qt::MatchExactly).value(0)) : count() - 1);
}

void TReportListBox::InsertItemAt(int row, const QString& text)
{
    if (sorted_) {
        const std::string key = text.toStdString();
        // Stops at the first text the new one sorts before, so it lands after those it ties with.
        row = 0;
        while (row < count() && !HeaderNameLess(key, item(row)->text().toStdString())) ++row;
    }
    insertItem(std::clamp(row, 0, count()), text);
}

QStringList TReportListBox::Texts() const
{
    QStringList texts;
    for (int i = 0; i < count(); ++i) texts << item(i)->text();
    return texts;
}

void TReportListBox::SetTexts(const QStringList& texts)
{
    clear();
    for (const QString& text : texts) AddItem(text);
}

std::vector<int> TReportListBox::SelectedRows() const
{
    // The rows come in ascending order; when removing them, go from the last to the first, so that
    // the remaining numbers still hold.
    std::vector<int> rows;
    for (int i = 0; i < count(); ++i)
        if (item(i)->isSelected()) rows.push_back(i);
    return rows;
}

int TReportListBox::DropRow(QPoint pos) const
{
    const QModelIndex index = indexAt(pos);
    // A drop on an item gives that item's row, and one on the empty space gives the row after the
    // last.
    return index.isValid() ? index.row() : count();
}

void TReportListBox::dragEnterEvent(QDragEnterEvent* event)
{
    // The source is null for a drag from another program, so that is refused too.
    if (qobject_cast<TReportListBox*>(event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TReportListBox::dragMoveEvent(QDragMoveEvent* event)
{
    if (qobject_cast<TReportListBox*>(event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TReportListBox::dropEvent(QDropEvent* event)
{
    auto* source = qobject_cast<TReportListBox*>(event->source());
    if (!source) {
        event->ignore();
        return;
    }
    // The dialog moves the texts itself; Qt must not move the items too.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // `source` may be this same list. The row is counted before anything is taken out, so removing
    // rows above it shifts the target.
    if (onDrop) onDrop(source, DropRow(event->position().toPoint()));
}
