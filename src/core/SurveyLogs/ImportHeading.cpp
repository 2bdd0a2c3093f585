#include "core/SurveyLogs/ImportHeading.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string_view>
#include <utility>

namespace {

using EColumn = TImportHeading::EColumn;
using EUnit = TImportHeading::EUnit;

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

EColumn ColumnNamed(const std::string& name)
{
    for (const char* depth : {"md", "dept", "depth", "measured depth"})
        if (name == depth) return EColumn::Depth;
    for (const char* inclination : {"inc", "incl", "inclin", "inclination"})
        if (name == inclination) return EColumn::Inclination;
    for (const char* azimuth : {"az", "azi", "azim", "azimuth", "true azimuth"})
        if (name == azimuth) return EColumn::Azimuth;
    return EColumn::None;
}

EUnit UnitNamed(const std::string& unit)
{
    for (const char* metres : {"m", "metre", "metres", "meter", "meters"})
        if (unit == metres) return EUnit::Metres;
    // "f" is the feet of LAS curves ("DEPT.F").
    for (const char* feet : {"ft", "feet", "foot", "usft", "f"})
        if (unit == feet) return EUnit::Feet;
    for (const char* degrees : {"deg", "degs", "degree", "degrees", "dega", "\u00B0"})
        if (unit == degrees) return EUnit::Degrees;
    return EUnit::Other;
}

// Units no column is read in, known so that a heading's word for one is
// refused rather than passed over ("Hole Depth km" is no depth in metres).
// "in" is left out: a heading says "Depth in ft".
bool IsUnreadableUnit(const std::string& word)
{
    static constexpr std::array<std::string_view, 34> Words{
        "km",         "kms",         "kilometre", "kilometres", "kilometer",   "kilometers", "cm",
        "centimetre", "centimetres", "mm",        "millimetre", "millimetres", "dm",         "inch",
        "inches",     "yd",          "yds",       "yard",       "yards",       "mi",         "mile",
        "miles",      "kft",         "rad",       "rads",       "radian",      "radians",    "grad",
        "grads",      "gon",         "gons",      "mil",        "mils",        "mrad"};
    return std::find(Words.begin(), Words.end(), word) != Words.end();
}

// A depth's unit written against its datum or kind with nothing between
// ("ftKB", "mRKB", "MDft"): the unit's part, else "". Read as the unit, so
// that such a heading's depths are not taken in the program's unit.
std::string GluedUnit(const std::string& lower)
{
    static constexpr std::array<std::string_view, 13> Datums{"md",  "tvd", "tvdss", "kb", "rkb", "bkb", "df",
                                                             "dfe", "rt",  "rte",   "gl", "msl", "ss"};
    for (const std::string_view unit : {"ft", "usft", "m"})
        for (const std::string_view datum : Datums) {
            if (lower.size() != unit.size() + datum.size()) continue;
            const std::string_view text(lower);
            if ((text.substr(0, unit.size()) == unit && text.substr(unit.size()) == datum) ||
                (text.substr(0, datum.size()) == datum && text.substr(datum.size()) == unit))
                return std::string(unit);
        }
    return {};
}

// The unit a heading's word gives: as UnitNamed, also glued to a datum, or
// with a full stop ("ft.").
EUnit WordUnit(std::string lower)
{
    if (lower.size() > 1 && lower.back() == '.') lower.pop_back();
    const EUnit unit = UnitNamed(lower);
    if (unit != EUnit::Other) return unit;
    const std::string glued = GluedUnit(lower);
    return glued.empty() ? EUnit::Other : UnitNamed(glued);
}

bool IsUnitWord(const std::string& lower) { return WordUnit(lower) != EUnit::Other || IsUnreadableUnit(lower); }

// The words of a heading, one at a time (a field may be megabytes of
// them): each as written, in lower case when it is short enough to be a
// name's or a unit's, and the character after it ('\0' at the end).
class THeadingWords {
public:
    THeadingWords(std::string_view text, std::string_view separators) : text_(text), separators_(separators) {}
    struct TWord {
        std::string_view text;
        std::string lower;
        char after = '\0';
    };
    bool Next(TWord& word)
    {
        while (at_ < text_.size()) {
            const std::size_t end = std::min(text_.find_first_of(separators_, at_), text_.size());
            const std::size_t start = at_;
            at_ = end + 1;
            if (end == start) continue;
            word.text = text_.substr(start, end - start);
            word.lower = word.text.size() <= LongestWord ? HeadingLower(std::string(word.text)) : std::string();
            word.after = end < text_.size() ? text_[end] : '\0';
            return true;
        }
        return false;
    }

private:
    // Longer than any name's word or unit's ("millimetres").
    static constexpr std::size_t LongestWord = 16;
    std::string_view text_, separators_;
    std::size_t at_ = 0;
};

// The heading's name as ColumnNamed reads it: its words, lower case, one
// blank apart; "" when it is too long to be a name.
class TNameWords {
public:
    void Add(const THeadingWords::TWord& word)
    {
        const bool mag = word.lower == "mag" || word.lower == "magnetic";
        magnetic_ = magnetic_ || mag;
        offset_ = offset_ || word.lower == "offset";
        beforeLast_ = std::move(last_);
        last_ = word.lower;
        if (word.lower.empty() || joined_.size() > LongestName) tooLong_ = true;
        if (!tooLong_) joined_ += (joined_.empty() ? "" : " ") + word.lower;
    }
    std::string Joined() const { return tooLong_ ? std::string() : joined_; }
    // A borehole's dip, not the earth field's, nor one corrected by an
    // offset, which the grids export beside the dip itself.
    bool Dip() const
    {
        return !magnetic_ && !offset_ && (last_ == "dip" || (last_ == "angle" && beforeLast_ == "dip"));
    }

private:
    static constexpr std::size_t LongestName = 32;
    std::string joined_, last_, beforeLast_;
    bool tooLong_ = false, magnetic_ = false, offset_ = false;
};

// What unit words say together: their one unit when they agree, written as
// the first; else Other, written as all of them (cut, a field may be long).
class TUnitWords {
public:
    void Add(const THeadingWords::TWord& word)
    {
        const EUnit unit = WordUnit(word.lower);
        if (count_++ == 0) first_ = unit, firstText_ = std::string(word.text);
        agree_ = agree_ && unit != EUnit::Other && unit == first_;
        if (all_.size() < LongestText)
            all_ += (all_.empty() ? "" : " ") + std::string(word.text.substr(0, LongestText));
    }
    bool Any() const { return count_ > 0; }
    EUnit Unit() const { return agree_ ? first_ : EUnit::Other; }
    std::string Text() const { return agree_ ? firstText_ : all_; }

private:
    static constexpr std::size_t LongestText = 100;
    std::size_t count_ = 0;
    EUnit first_ = EUnit::None;
    std::string firstText_, all_;
    bool agree_ = true;
};

constexpr std::string_view NameSeparators = " \t_-./,:";

// The sign stated by what a dip heading's brackets hold, in lower case
// ("+ down", "-ve up", "positive down"); None for anything more or less.
TImportHeading::EDipSign StatedDipSign(std::string_view text)
{
    using ESign = TImportHeading::EDipSign;
    constexpr std::pair<std::string_view, bool> Signs[] = {{"positive", true}, {"negative", false}, {"+ve", true},
                                                           {"-ve", false},     {"pos", true},       {"neg", false},
                                                           {"+", true},        {"-", false}};
    for (const auto& [sign, plus] : Signs) {
        if (!text.starts_with(sign)) continue;
        std::string_view way = text.substr(sign.size());
        while (!way.empty() && IsHeadingBlank(way.front())) way.remove_prefix(1);
        if (way == "down") return plus ? ESign::PositiveDown : ESign::PositiveUp;
        if (way == "up") return plus ? ESign::PositiveUp : ESign::PositiveDown;
    }
    return ESign::None;
}

std::string NameOf(std::string_view text)
{
    TNameWords name;
    THeadingWords::TWord word;
    for (THeadingWords words(text, NameSeparators); words.Next(word);) name.Add(word);
    return name.Joined();
}

}  // namespace

TImportHeading::TImportHeading(const std::string& field) : field_(field)
{
    const std::string text = HeadingTrimmed(field);
    std::string unit;
    TNameWords name;
    THeadingWords::TWord word;
    const std::size_t open = text.find_first_of("([");
    if (open != std::string::npos) {
        // "MD (ft)", "Hole Depth [ft]": the unit is what the brackets hold,
        // or its one unit among words of another meaning ("(ft RKB)").
        const std::size_t close = text.find_first_of(")]", open + 1);
        unit = HeadingTrimmed(text.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1));
        if (unit.empty()) unit = "()";
        if (WordUnit(HeadingLower(unit)) == EUnit::Other) {
            TUnitWords units;
            for (THeadingWords words(unit, " \t,"); words.Next(word);)
                if (IsUnitWord(word.lower)) units.Add(word);
            if (units.Any() && units.Unit() != EUnit::Other) unit = units.Text();
        }
        for (THeadingWords words(std::string_view(text).substr(0, open), NameSeparators); words.Next(word);)
            name.Add(word);
    } else {
        // "md_m", "DEPT.FT", "MD/ft", "MD ft RKB": the first unit word after
        // the first word, unless the words all name a column ("measured
        // depth"); the name is the words before it.
        const bool wholeName = ColumnNamed(NameOf(text)) != EColumn::None;
        bool first = true;
        TUnitWords units;
        // An "in" right before the unit is no part of the name ("Depth in metres").
        std::optional<THeadingWords::TWord> in;
        for (THeadingWords words(text, NameSeparators); words.Next(word); first = false) {
            // A unit glued to its datum is no name even as the first word ("ftMD").
            const bool isUnit = !wholeName && word.after != '/' &&
                                ((!first && IsUnitWord(word.lower)) || !GluedUnit(word.lower).empty());
            if (isUnit || units.Any()) {
                if (isUnit) units.Add(word);
                in.reset();
            } else {
                if (in) name.Add(*in), in.reset();
                if (!first && word.lower == "in") in = word;
                else name.Add(word);
            }
        }
        if (in) name.Add(*in);
        if (units.Any()) unit = units.Text();
    }
    column_ = ColumnNamed(name.Joined());
    dip_ = name.Dip();
    if (dip_ && open != std::string::npos) {
        dipSign_ = StatedDipSign(HeadingLower(unit));
        if (dipSign_ != EDipSign::None) unit.clear();
    }
    if (unit.empty()) return;
    unitText_ = unit;
    unit_ = WordUnit(HeadingLower(unit));
    if (column_ == EColumn::None) return;
    // Named, the column's kind says which units it can be in.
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
    // A drillhole's survey gives its dip where others give the inclination.
    for (std::size_t column = 0; column < heading.size() && named[1] < 0; ++column)
        if (heading[column].Dip()) named[1] = static_cast<int>(column);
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
