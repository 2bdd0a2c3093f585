#pragma once
// A small tool window bound to a data grid that lists its columns in display
// order: unticking a column hides it, ticking shows it again. The last
// visible column cannot be hidden.
#include <QDialog>
#include <QListWidget>
#include <QPointer>

class TDataGrid;

class TGridColumnPicker : public QDialog {
public:
    // `owner` is the window the picker stays above (may be null).
    TGridColumnPicker(QWidget* owner, TDataGrid* grid);

    void SetCaption(const QString& caption) { setWindowTitle(caption); }
    // Fills the list from the grid's current columns.
    void InitFromGrid();
    // Fills the list again and shows the picker (not modal).
    void ShowPicker();

    QListWidget* List() const { return list_; }

private:
    void Toggled(QListWidgetItem* item);

    QPointer<TDataGrid> grid_;
    QListWidget* list_;
    bool filling_ = false;
};
