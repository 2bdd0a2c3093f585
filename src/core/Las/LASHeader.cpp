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

// A LAS 2.0 reader ends the mnemonic at the line's first dot and the unit at
// the first blank after it; the readers in use end the value at the line's
// FIRST colon (the standard says the last), and some of them cut the file
// into sections at every '~', wherever it stands. Each text is written so
// that none of these falls inside it, character for character, so the
// columns keep their widths and every reader finds the same value; the
// section itself keeps the texts as given, which its look-ups compare with.
// The cost: a colon of a value or description reads back as ';', a '~' of
// a value or description as '-'.
char Unbroken(char c, char colon, char tilde)
{
    if (IsControl(c)) return ' ';
    if (c == ':') return colon;
    if (c == '~') return tilde;
    return c;
}

std::string MnemonicText(std::string text)
{
    for (char& c : text)
        if (IsControl(c) || c == ' ' || c == '.' || c == ':' || c == '~') c = '_';
    return text;
}

std::string UnitText(std::string text)
{
    for (char& c : text)
        if (IsControl(c) || c == ' ' || c == ':' || c == '~') c = '_';
    return text;
}

std::string ValueText(std::string text)
{
    for (char& c : text) c = Unbroken(c, ';', '-');
    return text;
}

std::string DescriptionText(std::string text)
{
    for (char& c : text) c = Unbroken(c, ';', '-');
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
    // Comment lines are the writer's own column headings and rules.
    const bool comment = IsComment();
    std::string line = PadRight(comment ? mnemonic_ : " " + MnemonicText(mnemonic_), mnemonicWidth);
    line += '.';
    line += PadRight(comment ? unit_ : UnitText(unit_), unitWidth);
    line += PadLeft(comment ? value_ : ValueText(value_), valueWidth);
    line += ":    ";
    line += comment ? description_ : DescriptionText(description_);
    return line;
}

void TLASHeader::SetUnitAndValue(const std::string& unit, const std::string& value)
{
    unit_ = unit;
    value_ = value;
}

bool TLASHeader::IsComment() const { return !mnemonic_.empty() && mnemonic_.front() == '#'; }
