/*
 * Builds the button row, buttons and centred texts that the settings dialogs have in common.
 */
#include "gui/Settings/SettingsWidgets.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "gui/QtPlatform/Fonts.h"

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
        // SettingsButton makes its buttons without a parent; the row becomes their owner here.
        b->setParent(row);
        // Otherwise Enter in an input field of the dialog could press one of these buttons.
        b->setAutoDefault(false);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // Equal stretch in each column keeps the buttons equally wide, however many there are.
        grid->setColumnStretch(column, 1);
        grid->addWidget(b, 0, column++);
    }
    return row;
}

QPushButton* SettingsButton(const char* name, const QString& caption, QWidget* receiver, std::function<void()> onClick)
{
    auto* button = new QPushButton(caption);
    button->setObjectName(QString::fromLatin1(name));
    // The receiver is the connection's context, so the callback is not run once that widget is
    // gone.
    QObject::connect(button, &QPushButton::clicked, receiver, std::move(onClick));
    return button;
}

QLabel* CentredText(QWidget* parent, const QString& text, int fontPx)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    if (fontPx > 0) label->setFont(UiFontPx(fontPx));
    return label;
}
