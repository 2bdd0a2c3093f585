#pragma once
// The page-header vocabulary of the table report: the header names offered
// at first, their sort order, the layout of a panel's header-field edits and
// the texts made from the fields.
#include <string>
#include <vector>

#include "core/Reports/ReportSetup.h"

// The 22 names the available header list starts with, sorted.
const std::vector<std::string>& HeaderNames();
// The order of the sorted header lists: letter case does not count
// ("Rig Name" before "RKB"), then the bytes decide.
bool HeaderNameLess(const std::string& a, const std::string& b);

// Size of one labelled header-field edit; its label stands above it.
inline constexpr int HeaderEditWidth = 150;
inline constexpr int HeaderEditHeight = 20;
inline constexpr int HeaderLabelHeight = 20;
inline constexpr int HeaderLabelSpacing = 3;
inline constexpr int HeaderEditFontSize = 8;

struct THeaderEditPlace {
    std::string name;
    int left = 0;
    int top = 0;
};

struct THeaderEditLayout {
    std::vector<THeaderEditPlace> edits;
    int panelHeight = 0;
};

// Two edits to a row, the first row at top 23 and each further one 40 lower,
// at left 10 and at half the panel's width; the panel is 3 taller than the
// top of the row after the last.
THeaderEditLayout BuildHeaderEdits(const std::vector<std::string>& names, int panelWidth);

// Per field: name, ": " (":\n  " with `twoLines`), value and CR LF.
std::string HeaderFieldsText(const THeaderFields& panel, bool twoLines);
// "|| " and then each item followed by " || ".
std::string JoinListItems(const std::vector<std::string>& items);
