#pragma once
// The program's texts are UTF-8 std::strings; Qt wants QStrings.
#include <string>

#include <QString>

inline QString Q(const std::string& text) { return QString::fromStdString(text); }
