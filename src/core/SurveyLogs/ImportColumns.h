#pragma once
// What the first lines of a survey listing say about its columns, decided
// before anything is loaded: the depth, inclination and azimuth columns
// picked, the kinds no heading names, the unit each picked column is read
// in, and the texts a message quotes from the file, cut short (a field may
// be megabytes long).
//
// The first line that is not blank, when it has a field that is no number,
// is a heading (each field read by TImportHeading). A line of no number and
// at least one unit ("ft,deg,deg", "(m),°,°") is a units row: it gives the
// columns' units as a heading would. It is the next line that is not blank
// after the heading, or the first such line with the heading right after
// it, or the first such line alone above the stations, naming no column.
// A unit the file gives converts that file's depths only; the program's
// own unit is none of this class's business.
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
    // The fields of the file's lines from its first; only the lines up to
    // the second that is not blank are read.
    explicit TImportColumns(const std::vector<std::vector<std::string>>& rows);
    // The same from lines of comma-separated fields.
    static TImportColumns OfLines(const std::vector<std::string>& lines);
    // A line of no fields, or of fields that hold only blanks.
    static bool IsBlankRow(const std::vector<std::string>& fields);

    bool HasHeading() const { return !headings_.empty(); }
    bool HasUnitsRow() const { return !units_.empty(); }
    // The lines of the heading and the units row, from 0; -1 where there is none.
    int HeadingLine() const { return headingLine_; }
    int UnitsLine() const { return unitsLine_; }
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
    // "the heading" or "line 2": which line gave the column its unit; ""
    // when none did.
    std::string UnitSource(int column) const;
    // Whether the column's heading names a dip ("DIP"): its angles are from
    // the horizontal whatever convention the operator chose for other files.
    bool DipColumn(int column) const;
    // Whether the column's heading names an inclination ("Inc"), an angle
    // from the vertical.
    bool InclinationColumn(int column) const;
    // The sign the column's dip heading states ("Dip (+ down)"); None where
    // it states none.
    TImportHeading::EDipSign DipSign(int column) const;
    // How the picked columns are read where the file says so, a line each
    // ("\rDepths are read in feet, as the heading says."); "" where it
    // says nothing. Dips whose heading states no sign count positive
    // downward with `positiveDown` (the program's own convention).
    std::string ReadingText(const TPicks& picks, bool positiveDown = false) const;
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
    int headingLine_ = -1, unitsLine_ = -1;
    TPicks picks_{0, 1, 2};
    std::string unnamed_;
};
