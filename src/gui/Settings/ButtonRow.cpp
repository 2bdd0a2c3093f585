/*
 * Places the given buttons left to right in a panel of fixed height, with equal column stretch,
 * and returns the panel for the caller to add to its layout.
 */
#include "Settings/ButtonRow.h"

#include <QGridLayout>
#include <QPushButton>

QWidget* SettingsButtonRow(QWidget* parent, std::initializer_list<QPushButton*> buttons)
{
    constexpr int ButtonPanelHeight = 41;
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("BtnsGridPanel"));
    row->setFixedHeight(ButtonPanelHeight);
    auto* grid = new QGridLayout(row);
    grid->setContentsMargins(4, 4, 4, 4);
    int column = 0;
    for (QPushButton* b : buttons) {
        // The row becomes the buttons' parent and deletes them with itself.
        b->setParent(row);
        b->setAutoDefault(false);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        grid->setColumnStretch(column, 1);
        grid->addWidget(b, 0, column++);
    }
    return row;
}
