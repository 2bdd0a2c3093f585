/*
 * Supplies the section's title and a column heading whose third column reads VALUE.
 */
#include "core/Las/LASParameterSection.h"

TLASParameterSection::TLASParameterSection() : TLASSection("Parameter Information Section") {}

void TLASParameterSection::WriteColumnHeader(std::vector<std::string>& lines) const
{
    WriteColumnHeading(lines, "VALUE");
}
