#include "core/SurveyLogs/ImportColumns.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "core/common/DelimitedText.h"
#include "core/common/TextEncoding.h"
#include "platform/Regional.h"

namespace {

using EColumnUnit = TImportColumns::EUnit;

const char* const ColumnKindNames[] = {"depth", "inclination", "azimuth"};
const char* const ColumnKindTitles[] = {"Depth", "Inclination", "Azimuth"};

bool IsNumberField(const std::string& field)
{
    double value = 0;
    return qvp::TryParseDouble(field, value);
}

bool IsBlankField(const std::string& field) { return field.find_first_not_of(" \t") == std::string::npos; }

// A line with a field that is no number.
bool IsWordsRow(const std::vector<std::string>& fields)
{
    return std::any_of(fields.begin(), fields.end(),
                       [](const std::string& field) { return !IsBlankField(field) && !IsNumberField(field); });
}

// A line whose fields are all words or blank, with a unit among them.
bool IsUnitsRow(const std::vector<std::string>& fields)
{
    bool unit = false;
    for (const std::string& field : fields) {
        if (!IsBlankField(field) && IsNumberField(field)) return false;
        const EColumnUnit named = TImportHeading::UnitOf(field);
        unit = unit || named == EColumnUnit::Metres || named == EColumnUnit::Feet || named == EColumnUnit::Degrees;
    }
    return unit;
}

std::string FieldTrimmed(const std::string& field)
{
    const std::size_t first = field.find_first_not_of(" \t");
    return first == std::string::npos ? std::string() : field.substr(first, field.find_last_not_of(" \t") - first + 1);
}

// A line of rules: each field blank or drawn of '-', '=', '_', '~', '*',
// '+', '|' and blanks, two of the first four at least ("-----------",
// "---,---,---", "===|===").
bool IsRuleRow(const std::vector<std::string>& fields)
{
    bool rule = false;
    for (const std::string& field : fields) {
        if (IsBlankField(field)) continue;
        if (field.find_first_not_of("-=_~*+| \t") != std::string::npos ||
            std::count_if(field.begin(), field.end(),
                          [](char c) { return c == '-' || c == '=' || c == '_' || c == '~'; }) < 2)
            return false;
        rule = true;
    }
    return rule;
}

// A line that starts with '#' or "//".
bool IsCommentRow(const std::vector<std::string>& fields)
{
    for (const std::string& field : fields) {
        if (IsBlankField(field)) continue;
        const std::string text = FieldTrimmed(field);
        return text.starts_with('#') || text.starts_with("//");
    }
    return false;
}

bool NamesAColumn(const std::vector<TImportHeading>& headings)
{
    return std::any_of(headings.begin(), headings.end(), [](const TImportHeading& heading) {
        return heading.Column() != TImportHeading::EColumn::None || heading.Dip();
    });
}

// A depth as a station gives it: a number, maybe with its unit after it ("300 m").
bool IsDepthField(const std::string& field)
{
    const std::string text = FieldTrimmed(field);
    const std::size_t last = text.find_last_of("0123456789");
    return last != std::string::npos && IsNumberField(text.substr(0, last + 1));
}

// A station's line for the picks: numbers at the three, or no word at all.
bool IsStationRow(const std::vector<std::string>& fields, const TImportColumns::TPicks& picks)
{
    if (!IsWordsRow(fields)) return !TImportColumns::IsBlankRow(fields);
    for (std::size_t kind = 0; kind < picks.size(); ++kind) {
        const std::size_t column = static_cast<std::size_t>(picks[kind]);
        if (column >= fields.size()) return false;
        if (!(kind == 0 ? IsDepthField(fields[column]) : IsNumberField(FieldTrimmed(fields[column])))) return false;
    }
    return true;
}

// A line numbering the columns from 1 or 0 ("1,2,3,4"), as some listings
// put above their heading.
bool IsColumnNumbers(const std::vector<std::string>& fields)
{
    std::size_t count = fields.size();
    while (count > 0 && IsBlankField(fields[count - 1])) --count;
    if (count < 3) return false;
    const std::string first = FieldTrimmed(fields[0]);
    if (first != "0" && first != "1") return false;
    for (std::size_t n = 0; n < count; ++n)
        if (FieldTrimmed(fields[n]) != std::to_string(n + (first == "1" ? 1 : 0))) return false;
    return true;
}

// The picks a heading gives: the columns it names, the others the first
// free ones, the depth first one that says it holds measured depths.
TImportColumns::TPicks PicksOf(const std::vector<TImportHeading>& headings)
{
    TImportColumns::TPicks picks{-1, -1, -1};
    const std::vector<int> named = TImportHeading::NamedColumns(headings);
    std::copy(named.begin(), named.end(), picks.begin());
    // "Depth TVD (ft),Depth MD (ft)": the measured depths, though no name says depth.
    for (std::size_t column = 0; column < headings.size() && picks[0] < 0; ++column)
        if (headings[column].Md() && std::find(picks.begin(), picks.end(), int(column)) == picks.end())
            picks[0] = static_cast<int>(column);
    // The first of the columns 0, 1, 2 no other kind took: three picks
    // always find one there.
    for (int& pick : picks)
        for (int column = 0; pick < 0; ++column)
            if (std::find(picks.begin(), picks.end(), column) == picks.end()) pick = column;
    return picks;
}

// Whether a line says a unit of length, or a system of them, as a word of
// its own ("UNITS: FEET", "Units: metric") or after a number ("deg/100ft").
bool SaysALength(const std::vector<std::string>& fields)
{
    static const char* const Lengths[] = {"m",  "metre", "metres", "meter", "meters", "mtr",     "mtrs",
                                          "ft", "feet",  "foot",   "usft",  "metric", "imperial"};
    for (const std::string& field : fields) {
        std::string word;
        for (std::size_t at = 0; at <= field.size(); ++at) {
            const char c = at < field.size() ? field[at] : ' ';
            if (std::isalnum(static_cast<unsigned char>(c))) {
                if (word.size() <= 9) word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                continue;
            }
            const std::size_t letters = word.find_first_not_of("0123456789");
            for (const char* length : Lengths)
                if (letters != std::string::npos && word.compare(letters, std::string::npos, length) == 0) return true;
            word.clear();
        }
    }
    return false;
}

// The line as a message quotes it, without the empty fields at its end
// (the table's cells right of a shorter line).
std::string LineText(const std::vector<std::string>& fields)
{
    std::size_t count = fields.size();
    while (count > 0 && fields[count - 1].empty()) --count;
    std::string text;
    // A title in Windows-1252 ("Relevé") is quoted as the heading is read.
    for (std::size_t n = 0; n < count && text.size() <= TImportColumns::QuotedLength; ++n)
        text += (n == 0 ? "" : ",") + (IsUtf8(fields[n])
                                           ? fields[n].substr(0, TImportColumns::QuotedLength + 1)
                                           : FromWindows1252(fields[n].substr(0, TImportColumns::QuotedLength + 1)));
    return text;
}

bool UnitFitsKind(EColumnUnit unit, std::size_t kind)
{
    if (unit == EColumnUnit::None) return true;
    return kind == 0 ? unit == EColumnUnit::Metres || unit == EColumnUnit::Feet : unit == EColumnUnit::Degrees;
}

const char* UnitsAllowed(std::size_t kind) { return kind == 0 ? "only m and ft." : "only degrees."; }

}  // namespace

TImportColumns::TImportColumns(const std::vector<std::vector<std::string>>& rows)
        : TImportColumns(rows.size(), [&rows](std::size_t line) { return rows[line]; })
{
}

TImportColumns::TImportColumns(std::size_t count, const TRowOf& rowOf)
{
    // Above the first station: the heading is the last line that names a
    // column, else the first line of words that is no units row, rule or
    // comment. The lines are read up to the first station only.
    std::vector<std::vector<std::string>> rows;
    std::vector<TImportHeading> heading;
    std::vector<bool> names;
    TPicks picks{0, 1, 2};
    bool named = false;
    int headingLine = -1;
    std::size_t stations = std::min(count, MaxHeadingLines);
    for (std::size_t line = 0; line < stations; ++line) {
        rows.push_back(rowOf(line));
        const std::vector<std::string>& fields = rows.back();
        names.push_back(false);
        if (IsBlankRow(fields) || IsRuleRow(fields)) continue;
        if (IsStationRow(fields, picks)) {
            // The columns' numbers right above their heading ("1,2,3") are no station.
            std::size_t next = IsColumnNumbers(fields) ? line + 1 : stations;
            while (next < stations && (IsBlankRow(rowOf(next)) || IsRuleRow(rowOf(next)))) ++next;
            if (next < stations && IsWordsRow(rowOf(next))) {
                const std::vector<std::string> below = rowOf(next);
                if (NamesAColumn(std::vector<TImportHeading>(below.begin(), below.end()))) continue;
            }
            stations = line;
            break;
        }
        std::vector<TImportHeading> headings(fields.begin(), fields.end());
        names.back() = NamesAColumn(headings);
        if (names.back() || (!named && headingLine < 0 && !IsUnitsRow(fields) && !IsCommentRow(fields))) {
            named = names.back();
            headingLine = static_cast<int>(line);
            heading = std::move(headings);
            picks = PicksOf(heading);
        }
    }
    stations = std::min(stations, rows.size());
    const auto isUnitsRow = [&](std::size_t line) { return !names[line] && IsUnitsRow(rows[line]); };
    // Blank lines, rules and comments stand between the heading and its units row.
    const auto isBetween = [&](std::size_t line) {
        return IsBlankRow(rows[line]) || IsRuleRow(rows[line]) || (!names[line] && IsCommentRow(rows[line]));
    };
    if (headingLine >= 0) {
        const std::size_t at = static_cast<std::size_t>(headingLine);
        // The units row right above the heading ("ft,deg,deg" over "MD,INC,AZI"), else right under it.
        for (std::size_t line = at; line-- > 0 && unitsLine_ < 0;) {
            if (isUnitsRow(line)) unitsLine_ = static_cast<int>(line);
            if (!isBetween(line)) break;
        }
        for (std::size_t line = at + 1; line < stations && unitsLine_ < 0; ++line) {
            if (isUnitsRow(line)) unitsLine_ = static_cast<int>(line);
            if (!isBetween(line)) break;
        }
    } else {
        // A units row alone above the stations: units, and names of nothing.
        for (std::size_t line = 0; line < stations && unitsLine_ < 0; ++line)
            if (isUnitsRow(line)) {
                unitsLine_ = headingLine = static_cast<int>(line);
                for (const std::string& field : rows[line]) heading.emplace_back(field);
                picks = PicksOf(heading);
            }
    }
    headingLine_ = headingLine;
    headings_ = std::move(heading);
    if (unitsLine_ >= 0) units_ = rows[static_cast<std::size_t>(unitsLine_)];
    picks_ = picks;
    if (headingLine_ >= 0) {
        const std::vector<int> byName = TImportHeading::NamedColumns(headings_);
        for (std::size_t kind = 0; kind < byName.size(); ++kind)
            if (byName[kind] < 0) unnamed_ += std::string(unnamed_.empty() ? "" : ", ") + ColumnKindNames[kind];
    }
    // Titles above the heading, and rules and comments above the stations, are no station.
    for (std::size_t line = 0; line < stations; ++line) {
        const int number = static_cast<int>(line);
        if (number == headingLine_ || number == unitsLine_ || IsBlankRow(rows[line])) continue;
        if (number < headingLine_ || IsRuleRow(rows[line]) || (!names[line] && IsCommentRow(rows[line]))) {
            passed_.push_back(number);
            if (passedTexts_.size() < QuotedPassed) passedTexts_.push_back(LineText(rows[line]));
            if (passedLength_ < 0 && SaysALength(rows[line])) {
                passedLength_ = number;
                passedLengthText_ = LineText(rows[line]);
            }
        }
    }
}

TImportColumns TImportColumns::OfLines(const std::vector<std::string>& lines)
{
    return TImportColumns(lines.size(), [&lines](std::size_t line) { return SplitDelimited(lines[line], ','); });
}

bool TImportColumns::IsBlankRow(const std::vector<std::string>& fields)
{
    return std::all_of(fields.begin(), fields.end(), IsBlankField);
}

const TImportHeading* TImportColumns::HeadingOf(int column) const
{
    return column >= 0 && static_cast<std::size_t>(column) < headings_.size()
               ? &headings_[static_cast<std::size_t>(column)]
               : nullptr;
}

std::string TImportColumns::RowFieldOf(int column) const
{
    return column >= 0 && static_cast<std::size_t>(column) < units_.size() ? units_[static_cast<std::size_t>(column)]
                                                                           : std::string();
}

TImportColumns::EUnit TImportColumns::RowUnitOf(int column) const { return TImportHeading::UnitOf(RowFieldOf(column)); }

std::string TImportColumns::PicksText(const TPicks& picks) const
{
    std::string text;
    for (std::size_t kind = 0; kind < picks.size(); ++kind) {
        text += std::string("\r") + ColumnKindTitles[kind] + ": column " + std::to_string(picks[kind] + 1);
        if (const TImportHeading* heading = HeadingOf(picks[kind]))
            text += " " + Quoted(TImportHeading::Readable(heading->Field()));
    }
    return text;
}

TImportColumns::EUnit TImportColumns::DepthUnit(int column) const
{
    const TImportHeading* heading = HeadingOf(column);
    const EUnit unit = heading && heading->Unit() != EUnit::None ? heading->Unit() : RowUnitOf(column);
    return unit == EUnit::Metres || unit == EUnit::Feet ? unit : EUnit::None;
}

std::string TImportColumns::UnitSource(int column) const
{
    const TImportHeading* heading = HeadingOf(column);
    // A units row alone above the stations is the "heading" too, and named by its line.
    if (heading && heading->Unit() != EUnit::None && headingLine_ != unitsLine_) return "the heading";
    return RowUnitOf(column) != EUnit::None ? "line " + std::to_string(unitsLine_ + 1) : std::string();
}

bool TImportColumns::DipColumn(int column) const
{
    const TImportHeading* heading = HeadingOf(column);
    return heading && heading->Dip();
}

bool TImportColumns::InclinationColumn(int column) const
{
    const TImportHeading* heading = HeadingOf(column);
    return heading && heading->Column() == TImportHeading::EColumn::Inclination;
}

TImportHeading::EDipSign TImportColumns::DipSign(int column) const
{
    const TImportHeading* heading = HeadingOf(column);
    return heading ? heading->DipSign() : TImportHeading::EDipSign::None;
}

std::string TImportColumns::ReadingText(const TPicks& picks, bool positiveDown) const
{
    std::string text;
    const EUnit depth = DepthUnit(picks[0]);
    if (depth != EUnit::None)
        text += std::string("\rDepths are read in ") + (depth == EUnit::Metres ? "metres" : "feet") + ", as " +
                UnitSource(picks[0]) + " says.";
    text += DipText(picks[1], positiveDown);
    // What the headings hold besides, that the reading passes over.
    for (std::size_t kind = 0; kind < picks.size(); ++kind) {
        if (kind == 0 && depth == EUnit::None) continue;
        if (std::string doubt = HeadingDoubt(picks[kind]); !doubt.empty())
            text += std::string("\r") + static_cast<char>(std::toupper(static_cast<unsigned char>(doubt.front()))) +
                    doubt.substr(1) + "; " + ColumnKindNames[kind] + "s are read " +
                    (kind == 0 ? std::string("in ") + (depth == EUnit::Metres ? "metres" : "feet") : "as written") +
                    ".";
    }
    return text;
}

std::string TImportColumns::DipText(int column, bool positiveDown) const
{
    using EDipSign = TImportHeading::EDipSign;
    if (!DipColumn(column)) return {};
    const EDipSign sign = DipSign(column);
    if (sign == EDipSign::None && positiveDown)
        return "\rInclinations are read as dips from the horizontal, as the heading says, 90 straight down, "
               "as \"Positive Down?\" of the Display Settings says.";
    return std::string("\rInclinations are read as dips from the horizontal, ") +
           (sign == EDipSign::PositiveDown ? "90" : "-90") + " straight down, as the heading says.";
}

std::string TImportColumns::HeadingDoubt(int column) const
{
    const TImportHeading* heading = HeadingOf(column);
    // A units row alone above the stations names no column: its fields are units.
    if (!heading || headingLine_ == unitsLine_) return {};
    const std::string quotedHeading = Quoted(TImportHeading::Readable(heading->Field()));
    // Picked by position or by hand, vertical depths would be read as measured ones.
    const std::string vertical = heading->Tvd() ? "the heading " + quotedHeading + " names vertical depths" : "";
    if (heading->Doubts().empty()) return vertical;
    std::string unknown, magnetic;
    std::size_t unknownCount = 0;
    for (const TImportHeading::TDoubt& doubt : heading->Doubts()) {
        if (doubt.why == TImportHeading::EDoubt::Magnetic) {
            magnetic = Quoted(doubt.word) + " in the heading " + quotedHeading +
                       (heading->Column() == TImportHeading::EColumn::Azimuth
                            ? " says magnetic north, and no declination is applied"
                            : " says the earth field's angle, which is no hole's");
            continue;
        }
        unknown += (unknown.empty() ? "" : ", ") + Quoted(doubt.word);
        ++unknownCount;
    }
    // The words the heading does not keep are in doubt too.
    const std::size_t more = heading->DoubtCount() - heading->Doubts().size();
    if (more > 0) unknown += " and " + std::to_string(more) + " more";
    if (!unknown.empty())
        unknown += " in the heading " + quotedHeading + (unknownCount + more == 1 ? " is" : " are") + " not understood";
    std::string doubt = unknown;
    for (const std::string& other : {magnetic, vertical})
        if (!other.empty()) doubt += (doubt.empty() ? "" : "; ") + other;
    return doubt;
}

bool TImportColumns::InDoubt(const TPicks& picks) const
{
    return !DepthDoubt(picks[0]).empty() ||
           std::any_of(picks.begin(), picks.end(), [this](int column) { return !HeadingDoubt(column).empty(); });
}

std::string TImportColumns::ReadingTextWithDepthUnit(const TPicks& picks, bool metric, bool positiveDown) const
{
    const TImportHeading* heading = HeadingOf(picks[0]);
    if ((heading && heading->Unit() != EUnit::None) || RowUnitOf(picks[0]) != EUnit::None)
        return ReadingText(picks, positiveDown);
    const std::string doubt = DepthDoubt(picks[0]);
    return std::string("\rDepths are read in ") + (metric ? "metres" : "feet") +
           ", as the Depth Unit says: " + (doubt.empty() ? "the file names no unit for them." : doubt + ".") +
           ReadingText(picks, positiveDown);
}

std::string TImportColumns::DepthDoubt(int column) const
{
    const TImportHeading* heading = HeadingOf(column);
    if ((heading && heading->Unit() != EUnit::None) || RowUnitOf(column) != EUnit::None) return {};
    if (std::string doubt = HeadingDoubt(column); !doubt.empty()) return doubt;
    if (heading && !heading->Unplaced().empty())
        return Quoted(heading->Unplaced()) + " in its heading is no unit this program reads";
    const auto length = [](EUnit unit) { return unit == EUnit::Metres || unit == EUnit::Feet; };
    const auto name = [](EUnit unit) { return unit == EUnit::Metres ? "metres" : "feet"; };
    for (std::size_t other = 0; other < headings_.size(); ++other)
        if (static_cast<int>(other) != column && length(headings_[other].Unit()))
            return "the depth column names no unit, though " + Quoted(headings_[other].Field()) + " is in " +
                   name(headings_[other].Unit());
    // A rate per length ("DLS (deg/100ft)") says the file's lengths as well.
    for (std::size_t other = 0; other < headings_.size(); ++other)
        if (static_cast<int>(other) != column && SaysALength({headings_[other].Field()}))
            return "the depth column names no unit, though " +
                   Quoted(TImportHeading::Readable(headings_[other].Field())) + " names a length";
    for (std::size_t other = 0; other < units_.size(); ++other)
        if (const EUnit unit = TImportHeading::UnitOf(units_[other]); static_cast<int>(other) != column && length(unit))
            return "the depth column names no unit, though line " + std::to_string(unitsLine_ + 1) + " gives " +
                   Quoted(units_[other]) + " for column " + std::to_string(other + 1);
    if (passedLength_ >= 0)
        return "the depth column names no unit, though line " + std::to_string(passedLength_ + 1) +
               ", passed over, says " + Quoted(passedLengthText_);
    return {};
}

std::string TImportColumns::PassedText() const
{
    if (passed_.empty()) return {};
    std::string numbers;
    for (std::size_t n = 0; n < passed_.size();) {
        std::size_t last = n;
        while (last + 1 < passed_.size() && passed_[last + 1] == passed_[last] + 1) ++last;
        numbers += (numbers.empty() ? "" : ", ") + std::to_string(passed_[n] + 1) +
                   (last > n ? "\u2013" + std::to_string(passed_[last] + 1) : std::string());
        n = last + 1;
    }
    std::string quoted;
    for (const std::string& text : passedTexts_) quoted += (quoted.empty() ? "" : ", ") + Quoted(text);
    if (passed_.size() > passedTexts_.size())
        quoted += " and " + std::to_string(passed_.size() - passedTexts_.size()) + " more";
    return std::string("\r") + (passed_.size() == 1 ? "Line " : "Lines ") + numbers + " passed over: " + quoted + ".";
}

std::string TImportColumns::Refusal(const TPicks& picks) const
{
    for (std::size_t kind = 0; kind < picks.size(); ++kind) {
        const TImportHeading* heading = HeadingOf(picks[kind]);
        const std::string column = std::string("The ") + ColumnKindNames[kind] + " column" +
                                   (heading ? " " + Quoted(TImportHeading::Readable(heading->Field())) : std::string());
        const EUnit given = heading ? heading->Unit() : EUnit::None;
        // Plunges count from the horizontal with no sign files agree on.
        if (kind == 1 && heading && heading->Plunge() && heading->DipSign() == TImportHeading::EDipSign::None)
            return column +
                   " holds plunges, which cannot be read without their sign: write it in the heading, as "
                   "\"Plunge (+ down)\".";
        if (!UnitFitsKind(given, kind))
            return column + " is in " + Quoted(heading->UnitText()) + ", which cannot be read: " + UnitsAllowed(kind);
        const EUnit row = RowUnitOf(picks[kind]);
        if (!UnitFitsKind(row, kind))
            return "Line " + std::to_string(unitsLine_ + 1) + " gives the " + std::string(ColumnKindNames[kind]) +
                   " column the unit " + Quoted(RowFieldOf(picks[kind])) +
                   ", which cannot be read: " + UnitsAllowed(kind);
        if (given != EUnit::None && row != EUnit::None && given != row)
            return column + " is in " + (given == EUnit::Metres ? "metres" : "feet") + ", but line " +
                   std::to_string(unitsLine_ + 1) + " gives " + Quoted(RowFieldOf(picks[kind])) + ".";
    }
    return {};
}

std::string TImportColumns::Quoted(const std::string& text) { return "\"" + ShortUtf8(text, QuotedLength) + "\""; }
