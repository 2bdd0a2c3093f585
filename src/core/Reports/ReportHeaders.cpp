/*
 * Supplies the header names, orders them, places their edits in a panel and joins fields or list
 * items into text. The functions work on their arguments alone, apart from the constant name list,
 * which is built at the first call and then shared. BuildHeaderEdits keeps the order of the names
 * it gets, so any sorting must come before it.
 */
#include "core/Reports/ReportHeaders.h"

#include <algorithm>
#include <cstddef>

namespace {

constexpr int FirstRowTop = 23;
constexpr int RowHeight = 40;
constexpr int FirstColumnLeft = 10;
constexpr int BottomMargin = 3;

// Folds ASCII letters only, so the order does not depend on the locale.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

const std::vector<std::string>& HeaderNames()
{
    static const std::vector<std::string> names = {
        "Company",          "Country",           "Curve Name",      "Date",
        "Declination",      "Elevation",         "G. L. or M. S. L.", "Grid",
        "Instrument Number", "Job Number",       "Lease/Well",      "Location",
        "North Reference",  "Rig Name",          "RKB",             "RKB/ML",
        "RKB/WL",           "State/County",      "Survey Engineer", "Survey Type",
        "Total Correction", "Vertical Section Plane"};
    return names;
}

bool HeaderNameLess(const std::string& a, const std::string& b)
{
    const bool less = std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                                   [](char x, char y) { return Lower(x) < Lower(y); });
    // Separates "equal" from "greater": the bytes may decide only between names that differ in
    // letter case alone, else both a < b and b < a could hold and a sort would break.
    const bool greater = std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(),
                                                      [](char x, char y) { return Lower(x) < Lower(y); });
    return less || (!greater && a < b);
}

THeaderEditLayout BuildHeaderEdits(const std::vector<std::string>& names, int panelWidth)
{
    THeaderEditLayout layout;
    int top = FirstRowTop;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const bool second = i % 2 == 1;
        layout.edits.push_back({names[i], second ? panelWidth / 2 : FirstColumnLeft, top});
        if (second) top += RowHeight;
    }
    // A lone last edit still takes a full row: three names get tops 23, 23 and 63, and the height
    // is 103 + 3 = 106.
    if (names.size() % 2 == 1) top += RowHeight;
    layout.panelHeight = top + BottomMargin;
    return layout;
}

std::string HeaderFieldsText(const THeaderFields& panel, bool twoLines)
{
    std::string text;
    for (const THeaderField& field : panel) text += field.name + (twoLines ? ":\n  " : ": ") + field.value + "\r\n";
    return text;
}

std::string JoinListItems(const std::vector<std::string>& items)
{
    std::string text = "|| ";
    for (const std::string& item : items) text += item + " || ";
    return text;
}
