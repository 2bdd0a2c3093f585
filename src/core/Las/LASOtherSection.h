#pragma once
// "~Other Information Section": free text lines, written as
// LASOtherLineText gives them. The section is written even when it holds none.
#include <string>
#include <vector>

#include "core/Las/LASSection.h"

class TLASOtherSection : public TLASSection {
public:
    TLASOtherSection();

    void AddLine(const std::string& line);
    // The lines as given.
    const std::vector<std::string>& GetText() const { return text_; }
    // The title (which carries its own "~"), the lines and a "#" line.
    void Write(std::vector<std::string>& lines) const override;

private:
    std::vector<std::string> text_;
};
