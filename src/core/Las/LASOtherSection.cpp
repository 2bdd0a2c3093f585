#include "core/Las/LASOtherSection.h"

TLASOtherSection::TLASOtherSection() : TLASSection("~Other Information Section") {}

void TLASOtherSection::AddLine(const std::string& line) { text_.push_back(line); }

void TLASOtherSection::Write(std::vector<std::string>& lines) const
{
    lines.push_back(GetTitle());
    lines.insert(lines.end(), text_.begin(), text_.end());
    lines.push_back("#");
}
