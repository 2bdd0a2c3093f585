#pragma once
// The windows' grid panels: cells that share the panel's space by weights
// (percentages), whatever their contents would like.
#include <initializer_list>

#include <QGridLayout>
#include <QLabel>
#include <QString>
#include <QWidget>

template <typename T>
T* Named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A panel whose columns and rows take the given weights of its space.
QWidget* GridPanel(QWidget* parent, const char* name, std::initializer_list<int> columns,
                   std::initializer_list<int> rows);
// Puts `child` in the cell; without an alignment it fills the cell whatever
// its contents would like.
void Place(QWidget* panel, QWidget* child, int row, int column, Qt::Alignment alignment = {});
// The same across `rowSpan` rows and `columnSpan` columns.
void PlaceSpan(QWidget* panel, QWidget* child, int row, int column, int rowSpan, int columnSpan);
// A label whose text changes while nothing else does (a clock), filling the
// cell: it keeps the size the cell is given, so a new text repaints the label
// alone. A label in a layout has the whole window laid out again at every
// new text, though its size never changes. Its digits and colons are drawn
// from images made once (a clock ticks for as long as the program runs).
QLabel* PlaceSteadyLabel(QWidget* panel, const char* name, const QString& text, int row, int column);
