/*
 * Gives the base section its title and its "API CODE" heading text.
 */
#include "core/Las/LASCurveSection.h"

TLASCurveSection::TLASCurveSection() : TLASSection("Curve Information Section") {}

void TLASCurveSection::WriteColumnHeader(std::vector<std::string>& lines) const
{
    WriteColumnHeading(lines, "API CODE");
}
