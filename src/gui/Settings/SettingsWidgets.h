#pragma once
// Small pieces the settings dialogs build alike: the row of equal buttons
// at the bottom, named buttons, and centred word-wrapped texts.
#include <functional>
#include <initializer_list>

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

QWidget* SettingsButtonRow(QWidget* parent, std::initializer_list<QPushButton*> buttons);
// A button of that object name and caption that runs `onClick` when pressed.
QPushButton* SettingsButton(const char* name, const QString& caption, QWidget* receiver, std::function<void()> onClick);
// A centred, word-wrapped text; `fontPx` 0 keeps the parent's font.
QLabel* CentredText(QWidget* parent, const QString& text, int fontPx = 0);
