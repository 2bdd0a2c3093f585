#include "gui/QtPlatform/GridPanel.h"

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
