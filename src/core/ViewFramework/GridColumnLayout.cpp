/*
 * Writes a grid's column layout as one line of text and reads it back. FromText works in three
 * passes: it splits the text at semicolons, checks the tag and the count, then parses and checks
 * the entries one by one. Results gather in a local vector and reach the caller's only when the
 * last entry has passed.
 */
#include "core/ViewFramework/GridColumnLayout.h"

#include <charconv>
#include <cstddef>
#include <system_error>

std::string TGridColumnLayout::ToText(const std::vector<TColumn>& columns)
{
    std::string text = std::string(Tag) + ";" + std::to_string(columns.size());
    for (const TColumn& c : columns)
        text += ";" + std::to_string(c.Column) + "," + std::to_string(c.Width) + "," + (c.Visible ? "1" : "0");
    return text;
}

bool TGridColumnLayout::FromText(const std::string& text, int columnCount, std::vector<TColumn>& columns)
{
    columns.clear();
    if (columnCount < 0) return false;
    std::vector<std::string> parts;
    for (std::size_t from = 0;;) {
        const std::size_t to = text.find(';', from);
        parts.push_back(text.substr(from, to == std::string::npos ? std::string::npos : to - from));
        if (to == std::string::npos) break;
        from = to + 1;
    }
    // Three columns need five parts: tag, count and three entries. A trailing semicolon adds an
    // empty part and is refused.
    if (parts.size() != static_cast<std::size_t>(columnCount) + 2 || parts[0] != Tag ||
        parts[1] != std::to_string(columnCount))
        return false;

    std::vector<TColumn> read;
    // With exactly columnCount entries, all in range and none repeated, each column must appear
    // once.
    std::vector<bool> seen(static_cast<std::size_t>(columnCount), false);
    for (std::size_t i = 2; i < parts.size(); ++i) {
        int column = -1, width = -1, visible = -1;
        // from_chars, not sscanf: a hand-edited number out of range is refused, not undefined.
        const char* at = parts[i].data();
        const char* const end = at + parts[i].size();
        bool ok = true;
        for (int* field : {&column, &width, &visible}) {
            const auto [next, error] = std::from_chars(at, end, *field);
            ok = ok && error == std::errc() && next != at;
            at = next;
            // The bounds test comes before the dereference, and only the last field goes without a
            // comma.
            if (field != &visible) ok = ok && at < end && *at++ == ',';
            if (!ok) break;
        }
        if (!ok || at != end) return false;
        if (column < 0 || column >= columnCount || seen[static_cast<std::size_t>(column)] || width < 0 ||
            width > MaxColumnWidth || (visible != 0 && visible != 1))
            return false;
        seen[static_cast<std::size_t>(column)] = true;
        read.push_back({column, width, visible == 1});
    }
    columns = std::move(read);
    return true;
}
