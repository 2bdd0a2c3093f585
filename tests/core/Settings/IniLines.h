#pragma once
// The non-empty lines of an INI text, so tests check sections, keys, values
// and their order whatever blank lines the writer puts between sections.
#include <sstream>
#include <string>
#include <vector>

inline std::vector<std::string> IniLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

using TLines = std::vector<std::string>;
