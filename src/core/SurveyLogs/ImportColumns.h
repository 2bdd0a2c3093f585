#pragma once
// What the first lines of a survey listing say about its columns, decided
// before anything is loaded: the depth, inclination and azimuth columns
// picked, the kinds no heading names, the unit each picked column is read
// in, and the texts a message quotes from the file, cut short (a field may
// be megabytes long).
//
// A first line with a field that is no number is a heading (each field read
// by TImportHeading). A line right under it with no number and at least one
// unit ("ft,deg,deg", "(m),°,°") is a units row: it gives the columns'
// units as a heading would. A unit the file gives converts that file's
// depths only; the program's own unit is none of this class's business.
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "core/SurveyLogs/ImportHeading.h"

class TImportColumns {
public:
    using EUnit = TImportHeading::EUnit;
    // The columns picked, from 0: depth, inclination, azimuth.
    using TPicks = std::array<int, 3>;
    // The most characters of a file's text a message quotes.
    static constexpr std::size_t QuotedLength = 40;

    // A listing without heading: depth, inclination, azimuth by position.
    TImportColumns() = default;
    // The fields of the first and the second line (none when there is no
    // second line).
    TImportColumns(const std::vector<std::string>& first, const std::vector<std::string>& second);

    bool HasHeading() const { return !headings_.empty(); }
    bool HasUnitsRow() const { return !units_.empty(); }
    // The columns the heading names, the others the first free ones:
    // distinct, each below the greater of the heading's field count and 3.
    const TPicks& Picks() const { return picks_; }
    // The kinds the heading names no column of ("inclination, azimuth");
    // "" when it names all three, or there is no heading.
    const std::string& Unnamed() const { return unnamed_; }
    // A line for each pick: "\rDepth: column 1 "MD (ft)"".
    std::string PicksText(const TPicks& picks) const;
    // The unit the depths of a column are read in: Metres or Feet where the
    // heading or the units row says so, None where neither does.
    EUnit DepthUnit(int column) const;
    // "the heading" or "line 2": which line gave the column its unit.
    std::string UnitSource(int column) const;
    // Why the picked columns cannot be read in the units the file gives
    // them; "" when they can.
    std::string Refusal(const TPicks& picks) const;
    // A text of the file as a message quotes it: in double quotes, cut to
    // QuotedLength bytes (never within a UTF-8 character) with "..." after.
    static std::string Quoted(const std::string& text);

private:
    const TImportHeading* HeadingOf(int column) const;
    EUnit RowUnitOf(int column) const;
    std::string RowFieldOf(int column) const;

    std::vector<TImportHeading> headings_;
    // The units row's fields; none without one.
    std::vector<std::string> units_;
    TPicks picks_{0, 1, 2};
    std::string unnamed_;
};
