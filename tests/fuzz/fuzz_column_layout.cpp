// Fuzz target: a grid's column layout text as read from [StringGridColumns].
// The first byte is the grid's column count (0 to 31), the rest the text.
// Whatever the text, it is either refused with nothing taken, or it names
// every column once, and the layout taken writes a text that reads back as
// the same layout.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/ViewFramework/GridColumnLayout.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const int count = data[0] & 31;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::vector<TGridColumnLayout::TColumn> columns;
    if (!TGridColumnLayout::FromText(text, count, columns)) {
        if (!columns.empty())
            FuzzFail("a refused layout takes nothing");
        return 0;
    }
    if (columns.size() != static_cast<std::size_t>(count))
        FuzzFail("a taken layout places every column");
    std::vector<bool> seen(static_cast<std::size_t>(count), false);
    for (const auto& c : columns) {
        if (c.Column < 0 || c.Column >= count || seen[static_cast<std::size_t>(c.Column)] || c.Width < 0 ||
            c.Width > TGridColumnLayout::MaxColumnWidth)
            FuzzFail("each column once, with a width in range");
        seen[static_cast<std::size_t>(c.Column)] = true;
    }
    std::vector<TGridColumnLayout::TColumn> again;
    if (!TGridColumnLayout::FromText(TGridColumnLayout::ToText(columns), count, again) || again != columns)
        FuzzFail("a taken layout writes a text that reads back the same");
    return 0;
}
