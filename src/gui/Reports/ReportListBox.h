#pragma once
// A list of the report dialog: multi-select, its items dragged to any list
// of the same page, and, when sorted, kept in the order of the header names
// (letter case aside). The drop itself is the dialog's.
#include <functional>

#include <QListWidget>

class TReportListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TReportListBox(bool sorted, QWidget* parent = nullptr);

    bool IsSorted() const { return sorted_; }
    // Appends, or inserts at the sorted place; the new item.
    QListWidgetItem* AddItem(const QString& text);
    // Inserts at `row`, or at the sorted place of a sorted list.
    void InsertItemAt(int row, const QString& text);
    QStringList Texts() const;
    void SetTexts(const QStringList& texts);
    // Rows of the selected items, ascending.
    std::vector<int> SelectedRows() const;
    // The row a drop at `pos` lands on: the item under it, or the count
    // below the last item.
    int DropRow(QPoint pos) const;

    // Called on a drop from a report list (the source, the drop row).
    std::function<void(TReportListBox* source, int row)> onDrop;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool sorted_;
};
