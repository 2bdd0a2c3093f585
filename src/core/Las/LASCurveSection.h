#pragma once
// "~Curve Information Section": one line per data column, in column order.
#include <vector>

#include "core/Las/LASSection.h"

class TLASCurveSection : public TLASSection {
public:
    TLASCurveSection();
    void WriteColumnHeader(std::vector<std::string>& lines) const override;
};
