#pragma once
// "~Well Information Section": the depth range, the NULL value and the
// well's identification lines, all present from the start.
#include <vector>

#include "core/Las/LASSection.h"

class TLASWellSection : public TLASSection {
public:
    // The value of the NULL line: a data value that is missing.
    static constexpr const char* NullValue = "-999.25";

    TLASWellSection();
    void WriteColumnHeader(std::vector<std::string>& lines) const override;
};
