#include "core/SurveyLogs/ImportHeading.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace {

bool IsHeadingBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::string HeadingTrimmed(const std::string& text)
{
    const auto first = std::find_if_not(text.begin(), text.end(), IsHeadingBlank);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), IsHeadingBlank).base();
    return first < last ? std::string(first, last) : std::string();
}

std::string HeadingLower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

TImportHeading::EColumn ColumnNamed(const std::string& name)
{
    using EColumn = TImportHeading::EColumn;
    for (const char* depth : {"md", "dept", "depth", "measured depth"})
        if (name == depth) return EColumn::Depth;
    for (const char* inclination : {"inc", "incl", "inclin", "inclination"})
        if (name == inclination) return EColumn::Inclination;
    for (const char* azimuth : {"az", "azi", "azim", "azimuth", "true azimuth"})
        if (name == azimuth) return EColumn::Azimuth;
    return EColumn::None;
}

TImportHeading::EUnit UnitNamed(const std::string& unit)
{
    using EUnit = TImportHeading::EUnit;
    for (const char* metres : {"m", "metre", "metres", "meter", "meters"})
        if (unit == metres) return EUnit::Metres;
    for (const char* feet : {"ft", "feet", "foot", "usft"})
        if (unit == feet) return EUnit::Feet;
    for (const char* degrees : {"deg", "degs", "degree", "degrees", "dega", "\u00B0"})
        if (unit == degrees) return EUnit::Degrees;
    return EUnit::Other;
}

}  // namespace

TImportHeading::TImportHeading(const std::string& field) : field_(field)
{
    std::string text = HeadingTrimmed(field);
    std::string unit;
    const std::size_t open = text.find_first_of("([");
    if (open != std::string::npos) {
        // "MD (ft)", "Inc [deg]": the unit is what the brackets hold.
        const std::size_t close = text.find_first_of(")]", open + 1);
        unit = HeadingTrimmed(text.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1));
        if (unit.empty()) unit = "()";
        text = HeadingTrimmed(text.substr(0, open));
    }
    std::string name = HeadingLower(text);
    column_ = ColumnNamed(name);
    if (column_ == EColumn::None && unit.empty()) {
        // "md_m", "azi deg", "MD-ft": a known name, then its unit.
        const std::size_t split = name.find_last_of(" _-");
        if (split != std::string::npos) {
            const EColumn named = ColumnNamed(HeadingTrimmed(name.substr(0, split)));
            if (named != EColumn::None) {
                column_ = named;
                unit = HeadingTrimmed(text.substr(split + 1));
            }
        }
    }
    if (column_ == EColumn::None || unit.empty()) return;
    unitText_ = unit;
    unit_ = UnitNamed(HeadingLower(unit));
    const bool depth = column_ == EColumn::Depth;
    if (depth == (unit_ == EUnit::Degrees)) unit_ = EUnit::Other;
}

std::vector<int> TImportHeading::NamedColumns(const std::vector<TImportHeading>& heading)
{
    std::vector<int> named{-1, -1, -1};
    const std::array<EColumn, 3> kinds{EColumn::Depth, EColumn::Inclination, EColumn::Azimuth};
    for (std::size_t kind = 0; kind < kinds.size(); ++kind) {
        for (std::size_t column = 0; column < heading.size() && named[kind] < 0; ++column)
            if (heading[column].Column() == kinds[kind]) named[kind] = static_cast<int>(column);
    }
    return named;
}

TImportHeading::EUnit TImportHeading::UnitOf(const std::string& text)
{
    std::string unit = HeadingTrimmed(text);
    if (unit.size() >= 2 &&
        ((unit.front() == '(' && unit.back() == ')') || (unit.front() == '[' && unit.back() == ']')))
        unit = HeadingTrimmed(unit.substr(1, unit.size() - 2));
    return unit.empty() ? EUnit::None : UnitNamed(HeadingLower(unit));
}
