/*
 * A header section that differs from its base only in title and column heading.
 */
#pragma once
// "~Parameter Information Section".
#include <vector>

#include "core/Las/LASSection.h"

class TLASParameterSection : public TLASSection {
public:
    TLASParameterSection();
    void WriteColumnHeader(std::vector<std::string>& lines) const override;
};
