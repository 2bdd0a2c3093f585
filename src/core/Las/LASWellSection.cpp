/*
 * Fills the well section with a fixed set of lines on construction. A later call matching one by
 * mnemonic or description changes only its unit and value, so order and wording stay.
 */
#include "core/Las/LASWellSection.h"

TLASWellSection::TLASWellSection() : TLASSection("Well Information Section")
{
    // Each line needs a mnemonic and description unlike those above it; a repeat would overwrite
    // the earlier line instead of adding one.
    AddOrReplace("STRT", "M", "0.0", "START DEPTH");
    AddOrReplace("STOP", "M", "0.9999", "STOP DEPTH");
    AddOrReplace("STEP", "M", "0.0", "DEPTH INCREMENT");
    AddOrReplace("NULL", "", NullValue, "NULL VALUE");
    AddOrReplace("COMP", "", "", "COMPANY");
    AddOrReplace("WELL", "", "", "WELL");
    AddOrReplace("FLD", "", "", "FIELD");
    AddOrReplace("LOC", "", "", "LOCATION");
    AddOrReplace("PROV", "", "", "PROVINCE");
    AddOrReplace("CNTY", "", "", "COUNTY");
    AddOrReplace("STAT", "", "", "STATE");
    AddOrReplace("CTRY", "", "", "COUNTRY");
    AddOrReplace("SRVC", "", "", "SERVICE COMPANY");
    AddOrReplace("DATE", "", "", "DATE");
    AddOrReplace("UWI", "", "", "UNIQUE WELL ID");
    AddOrReplace("API", "", "", "API NUMBER");
    AddOrReplace("LIC", "", "", "LICENSE NUMBER");
}

void TLASWellSection::WriteColumnHeader(std::vector<std::string>& lines) const
{
    WriteColumnHeading(lines, "DATA TYPE");
}
