#pragma once
// What the first lines of a survey listing say about its columns, decided
// before anything is loaded: the depth, inclination and azimuth columns
// picked, the kinds no heading names, the unit each picked column is read
// in, the lines above the stations that are none, and the texts a message
// quotes from the file, cut short (a field may be megabytes long).
//
// The lines are read down to the first station's: a line with numbers in
// the picked columns, or with no word at all. Above it each line gets a
// kind: blank, a rule (drawn of '-', '=', '*', box-drawing lines ...), a
// comment ('#', "//", '%', ';', '*' before a letter), a row numbering the columns ("1,2,3",
// "1.,2.,4", "(1),(2),(3)") right above a heading, a key and its value
// ("Company: Acme", "Depth units: feet"), a title (one text), a units row,
// the heading; a line of none of these is named as not understood. The
// heading is the last line that names a column (each field read by
// TImportHeading), else the first line of words that is no units row, rule
// or comment. The lines above the heading and the rules and comments under
// it are passed over. A line of no number and at least one unit
// ("ft,deg,deg", "(m),°,°") is a units row: it gives the columns' units as
// a heading would. It is the line right under the heading or right above
// it, past blank lines, rules and comments, or the first such line alone
// above the stations, naming no column. A key "units" whose value is a
// length ("Depth units: feet") gives the depths their unit where neither
// the heading nor the units row does; the key may stand apart from its
// value by blanks alone ("UNITS ft"); one whose value is a length that is
// neither ("US survey feet", "km") makes the depths refused. Under the first station, a line that
// names a column, gives units again or is three words or more and no number
// stops the reading: its rows may be in another unit. Words under the
// columns' numbers are the heading, though they name no known column. A
// unit the file gives converts that file's depths only; the program's own
// unit is none of this class's business.
#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/SurveyLogs/ImportHeading.h"

// The units the depths of a listing's lines carry on each value ("1000ft",
// "300 m", "3280.8'"): how many in each, how many carry one that cannot be
// read (`other`), how many carry none, the first that carries metres or
// feet as written, and the first of each kind.
struct TImportDepthsWritten {
    std::size_t metres = 0, feet = 0, bare = 0;
    std::string first, firstMetres, firstFeet, firstBare;
    std::size_t other = 0;
    std::string firstOther;
    // Some carry a unit and others none, or the units written differ: the
    // file does not say one unit for all of them.
    bool Mixed() const
    {
        const int kinds = (metres > 0 ? 1 : 0) + (feet > 0 ? 1 : 0) + (other > 0 ? 1 : 0);
        return kinds > 1 || (kinds > 0 && bare > 0);
    }
};

class TImportColumns {
public:
    using EUnit = TImportHeading::EUnit;
    // The columns picked, from 0: depth, inclination, azimuth.
    using TPicks = std::array<int, 3>;
    // The most characters of a file's text a message quotes.
    static constexpr std::size_t QuotedLength = 40;
    // The most lines read for the heading: a listing's titles are a few dozen.
    static constexpr std::size_t MaxHeadingLines = 1000;
    // The longest field weighed as a heading's while the heading is looked
    // for: a title of kilobytes is no column's name, and reading each as one
    // would cost a second per megabyte. The heading found is read whole.
    static constexpr std::size_t MaxSearchedField = 256;
    // The fields of the line numbered from 0.
    using TRowOf = std::function<std::vector<std::string>(std::size_t line)>;

    // A listing without heading: depth, inclination, azimuth by position.
    TImportColumns() = default;
    // The fields of the file's lines from its first.
    explicit TImportColumns(const std::vector<std::vector<std::string>>& rows);
    // The same of `count` lines, each read as needed.
    TImportColumns(std::size_t count, const TRowOf& rowOf);
    // The same from lines of comma-separated fields.
    static TImportColumns OfLines(const std::vector<std::string>& lines);
    // A line of no fields, or of fields that hold only blanks.
    static bool IsBlankRow(const std::vector<std::string>& fields);
    // How the columns of a listing that commas do not separate are:
    // "tabs", "semicolons" or "spaces", where a line of fewer than three
    // comma-separated fields free of one of them (of any, for blanks) and
    // the next line that is neither blank nor a comment split into the same
    // three or more by it (by two blanks or more, or by single blanks
    // between numbers only), and no line below has three comma-separated
    // fields free of it; `line` (from 0) is that line. "" where commas
    // separate the columns: the search ends at two such lines in a row.
    // `rows` are `lines` split at commas.
    static std::string OtherSeparator(const std::vector<std::string>& lines,
                                      const std::vector<std::vector<std::string>>& rows, std::size_t& line);

    bool HasHeading() const { return !headings_.empty(); }
    bool HasUnitsRow() const { return !units_.empty(); }
    // The lines of the heading and the units row, from 0; -1 where there is none.
    int HeadingLine() const { return headingLine_; }
    int UnitsLine() const { return unitsLine_; }
    // The columns the heading names, the others free ones in column order:
    // those whose heading names no other kind ("E/W", "TVD", "Dip (mag)",
    // "Stn") first, one that names azimuths for the azimuth only; distinct,
    // each below the greater of the heading's field count and 3.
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
    // ("\rDepths are read in feet, as the heading says."), and the words of
    // their headings in doubt (the depth's only where its heading gives a
    // unit, DepthDoubt says them otherwise); "" where it says nothing. Dips
    // whose heading states no sign count positive downward with
    // `positiveDown` (the program's own convention).
    std::string ReadingText(const TPicks& picks, bool positiveDown = false) const;
    // The same, and where the file gives the depths no unit, that they are
    // read in the Depth Unit chosen (`metric`) and why ("\rDepths are read
    // in metres, as the Depth Unit says: the file names no unit for them."),
    // or in the unit each carries, as `written` counts them; those that
    // carry none among others that do in the unit the operator confirmed
    // (`bareConfirmed`).
    std::string ReadingTextWithDepthUnit(const TPicks& picks, bool metric, bool positiveDown,
                                         const TImportDepthsWritten& written = {}, bool bareConfirmed = false) const;
    // Why the file may mean another unit than the Depth Unit for the depths
    // of the column, which it gives none: a dotted abbreviation in its
    // heading ("M.D."), another column in a unit of length ("N/S (ft)"), a
    // line passed over that says one ("UNITS: FEET");
    // "" when nothing says so, or the file gives the column a unit.
    std::string DepthDoubt(int column) const;
    // The words of the column's heading that have no place, and why they
    // leave it in doubt ("\"foo\" in the heading \"Depth (RKB) foo\" is not
    // understood"), a magnetic north or dip, vertical depths; "" where every
    // word is placed and the column is what it is picked as.
    std::string HeadingDoubt(int column) const;
    // What a line above the stations says of the azimuths' north, where it
    // names another than the true one ("line 1 \"North Reference: Grid\"
    // says grid north, and no grid convergence is applied"); "" where none does.
    std::string NorthLineDoubt() const;
    // The other columns the heading names as a picked column's kind, and
    // which is read ("\rColumn 3 "Azimuth (Grid)" names azimuths too;
    // azimuths are read from column 4 "Azimuth (True)", ..."); "" where no
    // other names the kind of a pick.
    std::string RivalsText(const TPicks& picks) const;
    // Whether the picks are to be asked about for what their headings say:
    // a word of a picked column's heading in doubt, another column named as
    // a pick's kind, or depths the file may mean in another unit than the
    // Depth Unit.
    bool InDoubt(const TPicks& picks) const;
    // The picks of the `kinds` whose heading names no column of their kind,
    // as "the heading "Tiefe KB" of the azimuth column names no azimuth",
    // in the picks' order; none where each names its kind, or there is no heading.
    std::vector<std::string> UnnamedPicks(const TPicks& picks, const std::array<bool, 3>& kinds) const;
    // The lines passed over, from 0, and a line that says which
    // ("\rLines 1–2 passed over: "Company: Acme", "Well: A-7".").
    const std::vector<int>& PassedLines() const { return passed_; }
    // Besides, a key's depth unit that the heading or the units row
    // contradicts, the lines of no kind read ("\rLine 2, passed over, is none of a title,
    // a comment, a rule, a key and its value or the heading with its units:
    // "x,y,z".") and the line where the reading stops.
    std::string PassedText() const;
    // The first station's line; when none was found, the number of lines
    // read for the heading (all, or MaxHeadingLines).
    std::size_t StationsLine() const { return stationsLine_; }
    // A line under the first station that names a column, gives units or
    // holds only words that may head other columns ("MD (m),INC,AZI" under
    // "MD (ft),..."): nothing is read from it on; -1 without one.
    int StopLine() const { return stopLine_; }
    // Why a line at or under StopLine is not read ("it names the columns
    // again under the first station, ..."); "" above it.
    std::string StopReason(std::size_t line) const;
    // Whether the lines above the stations, or a stop, are to be asked about.
    bool LinesToAsk() const { return !passed_.empty() || stopLine_ >= 0; }
    // Why the picked columns cannot be read in the units the file gives
    // them, a key's line's too; "" when they can.
    std::string Refusal(const TPicks& picks) const;
    // A text of the file as a message quotes it: in double quotes, cut to
    // QuotedLength bytes (never within a UTF-8 character) with "..." after;
    // control characters, bytes that are no UTF-8 and the marks that turn
    // text right to left shown as escapes ("\x00", "\u202E"), so a quoted
    // text cannot hide or reorder the message around it.
    static std::string Quoted(const std::string& text);
    // The unit of length a value's unit text names ("ft", "feet", "M",
    // "metres", blanks and no-break spaces around it aside): Metres or
    // Feet; None for a blank text, Other for any else.
    static EUnit WrittenLengthUnit(std::string_view unit);
    // A value's text without the blanks and no-break spaces around it.
    static std::string_view WithoutBlanks(std::string_view text);

private:
    const TImportHeading* HeadingOf(int column) const;
    // Why the column's depths cannot be read in the unit a key's line gives
    // them ("Depth units: US survey feet"), where neither its heading nor the
    // units row gives one; "" otherwise.
    std::string KeyRefusal(int column) const;
    EUnit RowUnitOf(int column) const;
    // How the column's dips are read, where its heading names dips.
    std::string DipText(int column, bool positiveDown) const;
    // The unit the file gives the column's depths: the heading's, the units
    // row's, else a key's ("Depth units: feet"); None where none does.
    EUnit GivenUnit(int column) const;
    std::string RowFieldOf(int column) const;

    std::vector<TImportHeading> headings_;
    // The units row's fields; none without one.
    std::vector<std::string> units_;
    int headingLine_ = -1, unitsLine_ = -1;
    TPicks picks_{0, 1, 2};
    std::string unnamed_;
    // The most passed lines a message quotes.
    static constexpr std::size_t QuotedPassed = 3;
    std::vector<int> passed_;
    // Those of them of a kind read, with the first texts; the others are unknown_.
    std::vector<int> known_;
    std::vector<std::string> passedTexts_;
    // The first line passed over that says a unit of length; -1 without one.
    int passedLength_ = -1;
    std::string passedLengthText_;
    // The first line above the stations that says the azimuths are from
    // grid or magnetic north ("North Reference: Grid"); -1 without one.
    int northLine_ = -1;
    TImportHeading::ENorth northSaid_ = TImportHeading::ENorth::None;
    std::string northText_;
    // Lines above the stations that are none of the kinds read.
    std::vector<int> unknown_;
    std::vector<std::string> unknownTexts_;
    // The depths' unit a key's line gives (Other where it cannot be read:
    // "US survey feet"), that line (-1 without one) and the key's value.
    EUnit keyUnit_ = EUnit::None;
    int keyUnitLine_ = -1;
    std::string keyUnitText_;
    std::size_t stationsLine_ = 0;
    int stopLine_ = -1;
    // What the stop line is: "gives units again under the first station", ...
    std::string stopWhat_;
    std::string stopText_;
    // The first values of a length unit ("ft", "999.8 ft") in the rows
    // read, each of another column, at most two, and the first value of
    // the other unit under each ("m" under "ft"; line -1 without one): a
    // column of units, or another column's lengths, may say the depths' unit.
    struct TValueUnit {
        int column = 0, line = 0;
        EUnit unit = EUnit::None;
        std::string text;
        int otherLine = -1;
        std::string otherText;
    };
    std::vector<TValueUnit> valueUnits_;
    void NoteValueUnits(const std::vector<std::string>& fields, std::size_t line);
};
