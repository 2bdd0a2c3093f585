#include "core/SurveyLogs/ImportColumns.h"

#include <algorithm>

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

TImportColumns::TImportColumns(const std::vector<std::string>& first, const std::vector<std::string>& second)
{
    const bool heading = std::any_of(first.begin(), first.end(), [](const std::string& field) {
        return !IsBlankField(field) && !IsNumberField(field);
    });
    if (!heading) return;
    for (const std::string& field : first) headings_.emplace_back(field);
    if (IsUnitsRow(second)) units_ = second;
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
    return heading && heading->Unit() != EUnit::None ? "the heading" : "line 2";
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
            return "Line 2 gives the " + std::string(ColumnKindNames[kind]) + " column the unit " +
                   Quoted(RowFieldOf(picks[kind])) + ", which cannot be read: " + UnitsAllowed(kind);
        if (given != EUnit::None && row != EUnit::None && given != row)
            return column + " is in " + (given == EUnit::Metres ? "metres" : "feet") + ", but line 2 gives " +
                   Quoted(RowFieldOf(picks[kind])) + ".";
    }
    return {};
}

std::string TImportColumns::Quoted(const std::string& text) { return "\"" + ShortUtf8(text, QuotedLength) + "\""; }
