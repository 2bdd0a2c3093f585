/*
 * The list is a copy of the grid's column state: InitFromGrid writes one checkable item per
 * display position, and a user's tick travels through itemChanged to Toggled, which passes it to
 * the grid. The filling_ flag mutes that path while the code itself changes items. Changes made in
 * the grid afterwards show only at the next fill.
 */
#include "gui/QtPlatform/GridColumnPicker.h"

#include <QVBoxLayout>

#include "gui/QtPlatform/DataGrid.h"

namespace {
constexpr int ColumnRole = Qt::UserRole;
}

TGridColumnPicker::TGridColumnPicker(QWidget* owner, TDataGrid* grid)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint),
      grid_(grid), list_(new QListWidget(this))
{
    setObjectName(QStringLiteral("GridColumnPicker"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(list_);
    resize(220, 260);
    QObject::connect(list_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) { Toggled(item); });
}

void TGridColumnPicker::InitFromGrid()
{
    // Each item is in the list from its construction, so setting its data and check state emits
    // itemChanged; unmuted, Toggled would act on half-filled items.
    filling_ = true;
    list_->clear();
    if (grid_) {
        for (int p = 0; p < grid_->ColumnCount(); ++p) {
            const int column = grid_->DataColumnAt(p);
            auto* item = new QListWidgetItem(QString::fromStdString(grid_->Cell(column, 0)), list_);
            // A row is a display position, so the item carries the data column that Toggled needs.
            item->setData(ColumnRole, column);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            item->setCheckState(grid_->IsColumnVisible(column) ? Qt::Checked : Qt::Unchecked);
        }
    }
    filling_ = false;
}

void TGridColumnPicker::ShowPicker()
{
    InitFromGrid();
    show();
    raise();
}

void TGridColumnPicker::Toggled(QListWidgetItem* item)
{
    if (filling_ || !grid_) return;
    const int column = item->data(ColumnRole).toInt();
    const bool visible = item->checkState() == Qt::Checked;
    if (!visible && grid_->IsColumnVisible(column)) {
        int shown = 0;
        // The column being hidden still counts as visible here, so a count of 1 means it is the
        // last one.
        for (int c = 0; c < grid_->ColumnCount(); ++c) shown += grid_->IsColumnVisible(c) ? 1 : 0;
        if (shown <= 1) {
            // A grid without any column could not be brought back from itself.
            filling_ = true;
            item->setCheckState(Qt::Checked);
            filling_ = false;
            return;
        }
    }
    grid_->SetColumnVisible(column, visible);
}
