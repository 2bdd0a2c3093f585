/*
 * Adds both lines on construction, so Write never finds this section empty.
 */
#include "core/Las/LASVersionSection.h"

TLASVersionSection::TLASVersionSection() : TLASSection("Version Information Section")
{
    AddOrReplace("VERS", "", "2.0", "CWLS LOG ASCII STANDARD - VERSION 2.0");
    AddOrReplace("WRAP", "", "NO", "ONE LINE PER DEPTH STEP");
}
