/*
 * Keeps free-text lines as given and adapts them only when writing; unlike the base Write, it
 * emits its title even when empty.
 */
#include "core/Las/LASOtherSection.h"

TLASOtherSection::TLASOtherSection() : TLASSection("~Other Information Section") {}

void TLASOtherSection::AddLine(const std::string& line) { text_.push_back(line); }

void TLASOtherSection::Write(std::vector<std::string>& lines) const
{
    lines.push_back(GetTitle());
    for (const std::string& line : text_) lines.push_back(LASOtherLineText(line));
    lines.push_back("#");
}
