#include "gui/QtPlatform/GridPanel.h"

#include "gui/QtPlatform/ClockLabel.h"
#include "gui/QtPlatform/ResizeWatch.h"

QWidget* GridPanel(QWidget* parent, const char* name, std::initializer_list<int> columns,
                   std::initializer_list<int> rows)
{
    auto* panel = Named(new QWidget(parent), name);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    int i = 0;
    for (int weight : columns) grid->setColumnStretch(i++, weight);
    i = 0;
    for (int weight : rows) grid->setRowStretch(i++, weight);
    return panel;
}

void Place(QWidget* panel, QWidget* child, int row, int column, Qt::Alignment alignment)
{
    if (!alignment) child->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    static_cast<QGridLayout*>(panel->layout())->addWidget(child, row, column, alignment);
}

void PlaceSpan(QWidget* panel, QWidget* child, int row, int column, int rowSpan, int columnSpan)
{
    child->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    static_cast<QGridLayout*>(panel->layout())->addWidget(child, row, column, rowSpan, columnSpan);
}

QLabel* PlaceSteadyLabel(QWidget* panel, const char* name, const QString& text, int row, int column)
{
    // The cell is in the layout; the label is the cell's child outside any
    // layout, at a fixed size, which a new text leaves alone.
    auto* cell = new QWidget(panel);
    cell->setObjectName(QString::fromLatin1(name) + QStringLiteral("Cell"));
    auto* label = Named(new TClockLabel(text, cell), name);
    // Its own background: a new text repaints the label, not the panels below it.
    label->setAutoFillBackground(true);
    new TResizeWatch(cell, [cell, label] { label->setFixedSize(cell->size()); });
    Place(panel, cell, row, column);
    return label;
}
