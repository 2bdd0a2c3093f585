#pragma once
// "~Version Information Section": VERS 2.0 and WRAP NO; no column header.
#include "core/Las/LASSection.h"

class TLASVersionSection : public TLASSection {
public:
    TLASVersionSection();
};
