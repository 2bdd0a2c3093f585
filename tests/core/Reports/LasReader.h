#pragma once
// A LAS 2.0 reader for the tests, written from the standard and apart from
// the program's writer: header lines are split at the first dot, the first
// blank after it and the last colon; "~A" rows are blank-separated numbers,
// as many as "~C" has curves.
#include <map>
#include <string>
#include <vector>

struct TLasReadLine {
    std::string mnemonic, unit, value, description;
};

struct TLasRead {
    // By section letter: 'V', 'W', 'C', 'P'; lines in file order.
    std::map<char, std::vector<TLasReadLine>> sections;
    std::vector<std::string> other;  // the "~O" lines that are not comments
    std::vector<std::vector<double>> rows;

    // The first line of the section with the mnemonic; throws when there is none.
    const TLasReadLine& Line(char section, const std::string& mnemonic) const;
    std::vector<std::string> Mnemonics(char section) const;
};

// Throws std::runtime_error saying what breaks the standard.
TLasRead ReadLas(const std::string& bytes);
