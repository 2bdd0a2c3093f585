#pragma once
// The row of equal buttons at the bottom of the settings dialogs.
#include <initializer_list>

class QPushButton;
class QWidget;

QWidget* SettingsButtonRow(QWidget* parent, std::initializer_list<QPushButton*> buttons);
