#pragma once
// The program's texts are UTF-8 std::strings; Qt wants QStrings.
#include <string>

#include <QFile>
#include <QString>

inline QString Q(const std::string& text) { return QString::fromStdString(text); }

// A path's bytes as the platform decodes file names, to show, and a name
// typed or chosen in Qt as the platform encodes it. Bytes the locale cannot
// decode (a folder named in another code page) do not come back from the
// text shown: where the operator did not change that text, keep the path's
// own bytes.
inline QString QPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
inline std::string PathOf(const QString& name) { return QFile::encodeName(name).toStdString(); }
