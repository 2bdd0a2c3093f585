#pragma once
// The text a data grid keeps its column layout in, under [StringGridColumns]:
// "v1;<columns>;<data column>,<width>,<visible>;..." in display order. Read
// from a file anyone may edit, so a text that does not describe exactly the
// grid's columns is refused whole.
#include <string>
#include <vector>

class TGridColumnLayout {
public:
    struct TColumn {
        int Column = 0;  // the data column shown at this place
        int Width = 0;   // pixels; for a hidden column the width it had when shown
        bool Visible = true;
        bool operator==(const TColumn&) const = default;
    };

    static constexpr const char* Tag = "v1";
    static constexpr int MaxColumnWidth = 100000;

    static std::string ToText(const std::vector<TColumn>& columns);
    // False, with `columns` empty, unless the text names each of the
    // `columnCount` data columns once, with a width of 0 to MaxColumnWidth and
    // a visibility of 0 or 1.
    static bool FromText(const std::string& text, int columnCount, std::vector<TColumn>& columns);
};
