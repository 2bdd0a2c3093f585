/*
 * Collects rows of value texts and lays them out under the curve mnemonics in columns of one
 * width. AddRow widens the data width as values arrive, so the width is known before Write pads
 * the first line.
 */
#include "core/Las/LASAsciiLogSection.h"

#include <cstddef>

namespace {

int Length(const std::string& text) { return static_cast<int>(text.size()); }

void AppendRightAligned(std::string& line, const std::string& text, int width)
{
    if (Length(text) < width) line.append(static_cast<std::size_t>(width - Length(text)), ' ');
    line += text;
}

}  // namespace

void TLASAsciiLogSection::AddRow(const std::vector<std::string>& values)
{
    for (const std::string& value : values)
        if (Length(value) > dataWidth_ - 4) dataWidth_ = Length(value) + 4;
    rows_.push_back(values);
}

void TLASAsciiLogSection::Write(std::vector<std::string>& lines, const std::vector<std::string>& curveMnemonics) const
{
    lines.push_back("#");
    int width = dataWidth_;
    // Widens only this local copy; the stored data width stays as the rows made it.
    for (const std::string& mnemonic : curveMnemonics)
        if (Length(mnemonic) > width - 4) width = Length(mnemonic) + 4;

    // The first column of a row starts two characters before its heading
    // does, as "~A" stands in front of it.
    std::string heading = "~A";
    // With "DEPT" first and a width of 8, "DEPT " is padded to 6 and follows "~A", so the column
    // still ends at character 8.
    for (std::size_t i = 0; i < curveMnemonics.size(); ++i)
        AppendRightAligned(heading, curveMnemonics[i] + " ", i == 0 ? width - 2 : width);
    lines.push_back(heading);

    for (const auto& row : rows_) {
        std::string line;
        for (const std::string& value : row) AppendRightAligned(line, value, width);
        lines.push_back(line);
    }
}
