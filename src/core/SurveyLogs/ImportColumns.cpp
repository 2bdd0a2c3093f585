#include "core/SurveyLogs/ImportColumns.h"

#include <algorithm>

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

bool UnitFitsKind(EColumnUnit unit, std::size_t kind)
{
    if (unit == EColumnUnit::None) return true;
    return kind == 0 ? unit == EColumnUnit::Metres || unit == EColumnUnit::Feet : unit == EColumnUnit::Degrees;
}

const char* UnitsAllowed(std::size_t kind) { return kind == 0 ? "only m and ft." : "only degrees."; }

}  // namespace

TImportColumns::TImportColumns(const std::vector<std::vector<std::string>>& rows)
{
    std::vector<std::size_t> filled;
    for (std::size_t line = 0; line < rows.size() && filled.size() < 2; ++line)
        if (!IsBlankRow(rows[line])) filled.push_back(line);
    if (filled.empty() || !IsWordsRow(rows[filled[0]])) return;
    const std::vector<std::string>& first = rows[filled[0]];
    const std::vector<std::string>* second = filled.size() > 1 ? &rows[filled[1]] : nullptr;
    const bool secondWords = second && IsWordsRow(*second);
    std::size_t heading = filled[0];
    if (IsUnitsRow(first) && secondWords && !IsUnitsRow(*second)) {
        // "ft,deg,deg" above "MD,INC,AZI".
        unitsLine_ = static_cast<int>(filled[0]);
        heading = filled[1];
    } else if (IsUnitsRow(first) && !secondWords) {
        // "ft,deg,deg" alone above the stations: units, and names of nothing.
        unitsLine_ = static_cast<int>(filled[0]);
    } else if (second && IsUnitsRow(*second)) {
        unitsLine_ = static_cast<int>(filled[1]);
    }
    headingLine_ = static_cast<int>(heading);
    for (const std::string& field : rows[heading]) headings_.emplace_back(field);
    if (unitsLine_ >= 0) units_ = rows[static_cast<std::size_t>(unitsLine_)];
    const std::vector<int> named = TImportHeading::NamedColumns(headings_);
    std::copy(named.begin(), named.end(), picks_.begin());
    // The first of the columns 0, 1, 2 no other kind took: three picks
    // always find one there.
    for (int& pick : picks_)
        for (int column = 0; pick < 0; ++column)
            if (std::find(picks_.begin(), picks_.end(), column) == picks_.end()) pick = column;
    for (std::size_t kind = 0; kind < named.size(); ++kind)
        if (named[kind] < 0) unnamed_ += std::string(unnamed_.empty() ? "" : ", ") + ColumnKindNames[kind];
}

TImportColumns TImportColumns::OfLines(const std::vector<std::string>& lines)
{
    std::vector<std::vector<std::string>> rows;
    std::size_t filled = 0;
    for (std::size_t line = 0; line < lines.size() && filled < 2; ++line) {
        rows.push_back(SplitDelimited(lines[line], ','));
        if (!IsBlankRow(rows.back())) ++filled;
    }
    return TImportColumns(rows);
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
        if (const TImportHeading* heading = HeadingOf(picks[kind])) text += " " + Quoted(heading->Field());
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
    using EDipSign = TImportHeading::EDipSign;
    std::string text;
    if (const EUnit depth = DepthUnit(picks[0]); depth != EUnit::None)
        text += std::string("\rDepths are read in ") + (depth == EUnit::Metres ? "metres" : "feet") + ", as " +
                UnitSource(picks[0]) + " says.";
    if (!DipColumn(picks[1])) return text;
    const EDipSign sign = DipSign(picks[1]);
    if (sign == EDipSign::None && positiveDown)
        return text +
               "\rInclinations are read as dips from the horizontal, as the heading says, 90 straight down, "
               "as \"Positive Down?\" of the Display Settings says.";
    return text + "\rInclinations are read as dips from the horizontal, " +
           (sign == EDipSign::PositiveDown ? "90" : "-90") + " straight down, as the heading says.";
}

std::string TImportColumns::Refusal(const TPicks& picks) const
{
    for (std::size_t kind = 0; kind < picks.size(); ++kind) {
        const TImportHeading* heading = HeadingOf(picks[kind]);
        const std::string column = std::string("The ") + ColumnKindNames[kind] + " column" +
                                   (heading ? " " + Quoted(heading->Field()) : std::string());
        const EUnit given = heading ? heading->Unit() : EUnit::None;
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
