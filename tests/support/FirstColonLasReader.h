#pragma once
// A LAS header reader as the common outside readers behave, written apart
// from the program's writer and from the tests' standard reader
// (tests/core/Reports/LasReader): a '~' first on a line (blanks before it
// aside) opens a section; a header line is split at its first dot, the
// first blank after it and its FIRST colon that is no time's (a colon
// followed by two minute digits, or after a blank and an hour "00" to "23"'s
// digits, as "08:30", is read as part of the value); "~A" lines are
// blank-separated values. Where such a reader and the standard's last-colon
// rule disagree, an outside program shows the operator a value cut short.
#include <map>
#include <string>
#include <vector>

namespace lasread {

struct TFirstColonLine {
    std::string mnemonic, unit, value, description;
    std::string text;  // the line as written
};

struct TFirstColonLas {
    // By the letter after each '~' that opens a section, in file order; lines
    // in file order, comments and blank lines left out.
    std::vector<std::pair<char, std::vector<TFirstColonLine>>> sections;
    std::vector<std::vector<std::string>> rows;  // the "~A" values

    // The lines of the first section with the letter; empty when none.
    std::vector<TFirstColonLine> Lines(char section) const;
};

TFirstColonLas ReadLasFirstColon(const std::string& bytes);

// What such a reader gets wrong in the file: a section other than the
// version, well, curve, parameter, other and data sections, a header line
// whose value ends at another colon than the line's last one, or a
// different count of "~A" rows than `dataRows`; empty when nothing.
std::string LasReadCutShort(const std::string& bytes, std::size_t dataRows);

}  // namespace lasread
