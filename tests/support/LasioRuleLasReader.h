#pragma once
// A LAS header reader by the rule lasio reads with, written apart from the
// program's writer and from the tests' standard reader
// (tests/core/Reports/LasReader). Of that rule it models two parts only: a
// '~' first on a line (blanks before it aside) opens a section, and a value
// ends at its FIRST colon that two digits do not follow (a colon followed by
// two digits is taken as a time's, as in "08:30" and "12:30:05", and read
// into the value). A header line is split at its first dot, the first blank
// after it and that colon; "~A" lines are blank-separated values. Where this
// rule and the standard's last-colon rule disagree, lasio shows the operator
// a value cut short.
#include <map>
#include <string>
#include <vector>

namespace lasread {

struct TLasioRuleLine {
    std::string mnemonic, unit, value, description;
    std::string text;  // the line as written
};

struct TLasioRuleLas {
    // By the letter after each '~' that opens a section, in file order; lines
    // in file order, comments and blank lines left out.
    std::vector<std::pair<char, std::vector<TLasioRuleLine>>> sections;
    std::vector<std::vector<std::string>> rows;  // the "~A" values

    // The lines of the first section with the letter; empty when none.
    std::vector<TLasioRuleLine> Lines(char section) const;
};

TLasioRuleLas ReadLasLasioRule(const std::string& bytes);

// What a reader by this rule gets wrong in the file: a section other than the
// version, well, curve, parameter, other and data sections, a header line
// whose value ends at another colon than the line's last one, or a
// different count of "~A" rows than `dataRows`; empty when nothing.
std::string LasReadCutShort(const std::string& bytes, std::size_t dataRows);

}  // namespace lasread
