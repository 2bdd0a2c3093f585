#include "core/Las/LASHeader.h"

#include <cstddef>

namespace {

std::string PadRight(std::string text, int width)
{
    if (width > 0 && text.size() < static_cast<std::size_t>(width))
        text.append(static_cast<std::size_t>(width) - text.size(), ' ');
    return text;
}

std::string PadLeft(const std::string& text, int width)
{
    if (width <= 0 || text.size() >= static_cast<std::size_t>(width)) return text;
    return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
}

bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

// A LAS 2.0 reader ends the mnemonic at the line's first dot, the unit at
// the first blank after it and the value at the line's LAST colon; lasio
// ends a value at its first colon that is no time's ("08:30" stays whole
// there). A '~' opens a section only first on a line.
// Each text is written so that none of these falls inside it, character for
// character, so the columns keep their widths and every reader finds the same
// value; the section itself keeps the texts as given, which its look-ups
// compare with. Where a character must give way, its stand-in is one no
// reader takes for a sign, digit or separator.
constexpr char ColonStandIn = '\xA6';  // the broken bar of Windows-1252
constexpr char TildeStandIn = '\x98';  // its small tilde

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string MnemonicText(std::string text)
{
    for (char& c : text)
        if (IsControl(c) || c == ' ' || c == '.' || c == ':') c = '_';
    if (!text.empty() && text.front() == '~') text.front() = '_';
    return text;
}

std::string UnitText(std::string text)
{
    for (char& c : text)
        if (IsControl(c) || c == ' ' || c == ':') c = '_';
    return text;
}

// A colon between a digit and two minute digits ("08:30") is read as part
// of a time; any other would end the value for the first-colon readers.
std::string ValueText(std::string text)
{
    for (std::size_t n = 0; n < text.size(); ++n) {
        char& c = text[n];
        if (IsControl(c)) c = ' ';
        if (c != ':') continue;
        const bool time = n > 0 && IsDigit(text[n - 1]) && n + 2 < text.size() && text[n + 1] >= '0' &&
                          text[n + 1] <= '5' && IsDigit(text[n + 2]);
        if (!time) c = ColonStandIn;
    }
    return text;
}

// Any colon of the description would end the value for a last-colon reader.
std::string DescriptionText(std::string text)
{
    for (char& c : text) {
        if (IsControl(c)) c = ' ';
        if (c == ':') c = ColonStandIn;
    }
    return text;
}

}  // namespace

TLASHeader::TLASHeader(const std::string& mnemonic, const std::string& unit, const std::string& value,
                       const std::string& description)
    : mnemonic_(mnemonic.empty() ? "*" : mnemonic), unit_(mnemonic.empty() ? "*" : unit), value_(value),
      description_(description)
{
}

std::string TLASHeader::FormatLine(int mnemonicWidth, int unitWidth, int valueWidth) const
{
    const TTexts written = Written();
    std::string line = PadRight(IsComment() ? written.mnemonic : " " + written.mnemonic, mnemonicWidth);
    line += '.';
    line += PadRight(written.unit, unitWidth);
    line += PadLeft(written.value, valueWidth);
    line += ":    ";
    line += written.description;
    return line;
}

TLASHeader::TTexts TLASHeader::Written() const
{
    // Comment lines are the writer's own column headings and rules.
    if (IsComment()) return {mnemonic_, unit_, value_, description_};
    return {MnemonicText(mnemonic_), UnitText(unit_), ValueText(value_), DescriptionText(description_)};
}

std::string LASOtherLineText(std::string line)
{
    for (char& c : line)
        if (IsControl(c)) c = ' ';
    const std::size_t first = line.find_first_not_of(' ');
    if (first != std::string::npos && line[first] == '~') line[first] = TildeStandIn;
    return line;
}

void TLASHeader::SetUnitAndValue(const std::string& unit, const std::string& value)
{
    unit_ = unit;
    value_ = value;
}

bool TLASHeader::IsComment() const { return !mnemonic_.empty() && mnemonic_.front() == '#'; }
