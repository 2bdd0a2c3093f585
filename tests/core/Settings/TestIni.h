#pragma once
// A settings file in a temporary folder, optionally starting from a text,
// and its non-empty lines, so tests check sections, keys, values and their
// order whatever blank lines the writer puts between sections.
#include <sstream>
#include <string>
#include <vector>

#include "core/common/IniFile.h"
#include "tests/support/TempDir.h"

using TLines = std::vector<std::string>;

class TTestIni {
public:
    explicit TTestIni(const std::string& text = std::string()) : ini_(dir_ / "ZD4KSettings.ini")
    {
        if (!text.empty()) WriteFileBytes(ini_.FileName(), text);
    }

    TIniFile& Ini() { return ini_; }
    operator TIniFile&() { return ini_; }

    TLines Lines() const
    {
        TLines lines;
        std::istringstream in(ReadFileBytes(ini_.FileName()));
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty()) lines.push_back(line);
        }
        return lines;
    }

private:
    TTempDir dir_;
    TIniFile ini_;
};
