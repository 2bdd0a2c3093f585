#include "Las/LASHeader.h"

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

}  // namespace

TLASHeader::TLASHeader(const std::string& mnemonic, const std::string& unit, const std::string& value,
                       const std::string& description)
    : mnemonic_(mnemonic.empty() ? "*" : mnemonic), unit_(mnemonic.empty() ? "*" : unit), value_(value),
      description_(description)
{
}

std::string TLASHeader::FormatLine(int mnemonicWidth, int unitWidth, int valueWidth) const
{
    std::string line = PadRight(IsComment() ? mnemonic_ : " " + mnemonic_, mnemonicWidth);
    line += '.';
    line += PadRight(unit_, unitWidth);
    line += PadLeft(value_, valueWidth);
    line += ":    ";
    line += description_;
    return line;
}

void TLASHeader::SetUnitAndValue(const std::string& unit, const std::string& value)
{
    unit_ = unit;
    value_ = value;
}

bool TLASHeader::IsComment() const { return !mnemonic_.empty() && mnemonic_.front() == '#'; }
