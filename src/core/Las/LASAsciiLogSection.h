#pragma once
// The "~A" data section: rows of value texts, right-aligned in columns of
// one common width that grows with the longest value added.
#include <deque>
#include <string>
#include <vector>

class TLASAsciiLogSection {
public:
    // Copies the row; the width becomes at least 4 + the longest value.
    void AddRow(const std::vector<std::string>& values);
    // "#", the "~A" heading line with the curve mnemonics and one line per
    // row, at the data width or 4 + the longest mnemonic when that is more.
    void Write(std::vector<std::string>& lines, const std::vector<std::string>& curveMnemonics) const;

    int GetDataWidth() const { return dataWidth_; }

private:
    std::deque<std::vector<std::string>> rows_;
    int dataWidth_ = 4;
};
