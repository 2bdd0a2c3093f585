#include "core/SurveyLogs/ImportHeading.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "core/common/TextEncoding.h"

namespace {

using EColumn = TImportHeading::EColumn;
using EUnit = TImportHeading::EUnit;

bool IsHeadingBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Without a copy: a heading may be megabytes.
std::string_view HeadingTrimmedView(std::string_view text)
{
    const auto first = std::find_if_not(text.begin(), text.end(), IsHeadingBlank);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), IsHeadingBlank).base();
    return first < last ? std::string_view(&*first, static_cast<std::size_t>(last - first)) : std::string_view();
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
    for (const char* inclination : {"inc", "incl", "inclin", "inclination", "hole angle"})
        if (name == inclination) return EColumn::Inclination;
    // "Azimut": as French, Spanish and German listings spell it.
    for (const char* azimuth : {"az", "azi", "azim", "azimut", "azimuth", "true azimuth"})
        if (name == azimuth) return EColumn::Azimuth;
    return EColumn::None;
}

EUnit UnitNamed(std::string_view unit)
{
    // Each word of a field of megabytes comes here: string views compare their lengths first.
    for (const std::string_view metres : {"m", "metre", "metres", "meter", "meters", "mtr", "mtrs", "mts"})
        if (unit == metres) return EUnit::Metres;
    // "f" is the feet of LAS curves ("DEPT.F"). US survey feet are none:
    // 2 parts in a million longer, they are refused rather than read as feet.
    for (const std::string_view feet : {"ft", "feet", "foot", "f"})
        if (unit == feet) return EUnit::Feet;
    for (const std::string_view degrees : {"deg", "degs", "degree", "degrees", "dega", "\u00B0"})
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
    // US survey feet: no depth is read in them as feet.
    static constexpr std::array<std::string_view, 3> SurveyFeet{"usft", "ftus", "sft"};
    return std::find(Words.begin(), Words.end(), word) != Words.end() ||
           std::find(SurveyFeet.begin(), SurveyFeet.end(), word) != SurveyFeet.end();
}

// A depth's unit written against its datum or kind with nothing between
// ("ftKB", "mRKB", "MDft"): the unit's part, else "". Read as the unit, so
// that such a heading's depths are not taken in the program's unit.
constexpr std::array<std::string_view, 15> Datums{"md", "tvd", "tvdss", "kb",  "rkb", "bkb", "df", "dfe",
                                                  "rt", "rte", "gl",    "msl", "ss",  "brt", "ah"};

std::string GluedUnit(const std::string& lower)
{
    // Each word of a field of megabytes comes here: those of a length no
    // unit and datum make leave first.
    if (lower.size() < 3 || lower.size() > 9) return {};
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

// An angle's unit written against a true or grid north ("°TN", "degGN").
bool IsGluedAngleUnit(std::string_view lower)
{
    for (const std::string_view unit : {"\u00B0", "deg"})
        for (const std::string_view north : {"tn", "gn", "true", "grid"})
            if (lower.size() == unit.size() + north.size() && lower.starts_with(unit) && lower.ends_with(north))
                return true;
    return false;
}

// The longest word WordUnit reads as a unit: a survey foot glued to a
// datum with a full stop ("usfttvdss.").
constexpr std::size_t LongestUnitWord = 10;

// The unit a heading's word gives: as UnitNamed, also glued to a datum or a
// north, or with a full stop ("ft.").
EUnit WordUnit(std::string lower)
{
    if (lower.size() > 1 && lower.back() == '.') lower.pop_back();
    const EUnit unit = UnitNamed(lower);
    if (unit != EUnit::Other) return unit;
    if (IsGluedAngleUnit(lower)) return EUnit::Degrees;
    const std::string glued = GluedUnit(lower);
    return glued.empty() ? EUnit::Other : UnitNamed(glued);
}

bool IsUnitWord(const std::string& lower) { return WordUnit(lower) != EUnit::Other || IsUnreadableUnit(lower); }

// Words that say which depth or which north a column holds, and are no
// unit: a datum or a kind of depth ("MD (RKB)", "Depth (TVD)"), a north
// ("Azimuth (True)", "Azi (TN)").
bool IsQualifier(const std::string& lower)
{
    static constexpr std::array<std::string_view, 8> Norths{"true", "grid", "north", "tn",
                                                            "gn",   "mn",   "mag",   "magnetic"};
    return std::find(Datums.begin(), Datums.end(), lower) != Datums.end() ||
           std::find(Norths.begin(), Norths.end(), lower) != Norths.end();
}

// In brackets also "D" ("INC (D)"): beside a name it would be read as a
// letter of it. "US" is none: "(US ft)" are survey feet, not feet.
bool IsBracketQualifier(const std::string& lower) { return IsQualifier(lower) || lower == "d"; }

// Words that make a dip or an inclination the earth field's, or an azimuth
// one from magnetic north.
bool IsMagneticWord(const std::string& lower) { return lower == "mag" || lower == "magnetic" || lower == "mn"; }

// A scale written as a word: digits ("10", of "0.1" or "1/10"), or digits
// after a sign of times ("x10", "*1000", "×10").
bool IsScaleMark(std::string_view lower)
{
    for (const std::string_view times : {"x", "*", "\u00D7"})
        if (lower.starts_with(times) && lower.size() > times.size()) {
            lower.remove_prefix(times.size());
            break;
        }
    return !lower.empty() && lower.find_first_not_of("0123456789") == std::string_view::npos;
}

// A unit with its scale glued after it ("feet*10", "m×100", "ftx10"):
// a unit, though none that can be read.
bool IsScaledUnitWord(std::string_view lower)
{
    // Each word of a field of megabytes comes here: the short ones leave first.
    if (lower.size() < 3) return false;
    for (const std::string_view times : {"*", "\u00D7", "x"})
        if (const std::size_t at = lower.find(times, 1); at != std::string_view::npos)
            return IsScaleMark(lower.substr(at)) && IsUnitWord(std::string(lower.substr(0, at)));
    return false;
}

// The kinds of depth a dotted abbreviation may spell in brackets ("(M.D.)").
bool IsDepthKind(const std::string& letters)
{
    return letters == "md" || letters == "tvd" || letters == "tvdss" || letters == "ah";
}

// Whether the text at `at` is inside a bracket opened before it.
bool InBrackets(std::string_view text, std::size_t at)
{
    int depth = 0;
    for (std::size_t n = 0; n < at && n < text.size(); ++n) {
        if (std::string_view("([{").find(text[n]) != std::string_view::npos) ++depth;
        else if (std::string_view(")]}").find(text[n]) != std::string_view::npos && depth > 0) --depth;
    }
    return depth > 0;
}

// The most of a word in doubt kept to be quoted.
constexpr std::size_t LongestDoubt = 100;
// The most units a field's reading keeps as written.
constexpr std::size_t MostUnitTexts = 8;

bool IsTvd(const std::string& lower)
{
    // Each word of a field of megabytes comes here: the plain ones leave first.
    // A depth below sea level ("SS", "ftSS") is a vertical one too.
    if (lower.size() < 2 ||
        (lower.find("tvd") == std::string::npos && !lower.starts_with("ss") && !lower.ends_with("ss")))
        return false;
    if (lower == "tvd" || lower == "tvdss" || lower == "ss") return true;
    // "TVDft", "mTVD"
    const std::string unit = GluedUnit(lower);
    if (unit.empty()) return false;
    const std::string datum =
        lower.starts_with(unit) ? lower.substr(unit.size()) : lower.substr(0, lower.size() - unit.size());
    return datum == "tvd" || datum == "tvdss" || datum == "ss";
}

// A depth's unit glued to a measured depth's mark ("ftMD", "mAH").
bool IsGluedToMd(const std::string& lower)
{
    if (lower.size() < 3 || lower.size() > 6) return false;
    const std::string unit = GluedUnit(lower);
    if (unit.empty()) return false;
    const std::string mark =
        lower.starts_with(unit) ? lower.substr(unit.size()) : lower.substr(0, lower.size() - unit.size());
    return mark == "md" || mark == "ah";
}

// A name's word with a unit of its kind glued to its end ("DEPTHFT",
// "DepthM", "Dipdeg", "Azi°", "Plunge°"): the length of the name's part, else 0.
std::size_t GluedNameLength(const std::string& lower)
{
    static constexpr std::array<std::string_view, 3> DepthNames{"md", "dept", "depth"};
    static constexpr std::array<std::string_view, 11> AngleNames{
        "inc", "incl", "inclin", "inclination", "az", "azi", "azim", "azimut", "azimuth", "dip", "plunge"};
    // Any length a depth may be headed in, those no depth is read in too
    // ("DEPTHKM" is no depth in metres).
    static constexpr std::array<std::string_view, 27> Lengths{
        "ft",        "feet",       "foot",      "usft",       "ftus", "m",   "metre", "metres", "meter",
        "meters",    "mtr",        "mtrs",      "km",         "kms",  "cm",  "mm",    "dm",     "kft",
        "kilometre", "kilometres", "kilometer", "kilometers", "yd",   "yds", "inch",  "inches", "mts"};
    // Any angle's, those no angle is read in too ("Incrad" is no inclination in degrees).
    static constexpr std::array<std::string_view, 11> Angles{"deg",  "degs", "degree", "degrees", "\u00B0", "rad",
                                                             "rads", "grad", "grads",  "gon",     "gons"};
    const auto glued = [&](const auto& names, const auto& units) -> std::size_t {
        for (const std::string_view name : names)
            for (const std::string_view unit : units)
                if (lower.size() == name.size() + unit.size() && lower.starts_with(name) && lower.ends_with(unit))
                    return name.size();
        return 0;
    };
    if (lower.size() < 3 || std::string_view("mdiap").find(lower.front()) == std::string_view::npos ||
        ColumnNamed(lower) != EColumn::None || lower == "dip" || lower == "plunge")
        return 0;
    if (const std::size_t depth = glued(DepthNames, Lengths)) return depth;
    return glued(AngleNames, Angles);
}

// A word of digits, or digits with a unit glued on ("100ft"): a scale
// before or in a unit.
bool IsScaleWord(const std::string& lower)
{
    if (lower.empty() || !std::isdigit(static_cast<unsigned char>(lower.front()))) return false;
    const std::size_t digits = lower.find_first_not_of("0123456789");
    return digits == std::string::npos || IsUnitWord(lower.substr(digits));
}

// TImportHeading::Readable, copied only when it must be converted (into `converted`).
std::string_view ReadableView(const std::string& field, std::string& converted)
{
    if (IsUtf8(field)) return field;
    converted = FromWindows1252(field);
    return converted;
}

// The first dotted abbreviation of a text ("M.D.", "T.V.D."), a word of
// single letters each with a full stop: its start and length, else npos.
std::pair<std::size_t, std::size_t> Abbreviation(std::string_view text)
{
    const auto isLetter = [&](std::size_t at) {
        return at < text.size() && std::isalpha(static_cast<unsigned char>(text[at])) != 0;
    };
    const auto isEdge = [&](std::size_t at) {
        return at >= text.size() || std::string_view(" \t_-/,:()[]{}").find(text[at]) != std::string_view::npos;
    };
    // None without a full stop, which a field of megabytes seldom has.
    if (text.find('.') == std::string_view::npos) return {std::string_view::npos, 0};
    for (std::size_t start = 0; start < text.size(); ++start) {
        if (start > 0 && !isEdge(start - 1)) continue;
        std::size_t end = start;
        while (isLetter(end) && end + 1 < text.size() && text[end + 1] == '.') end += 2;
        if (end - start >= 4 && isEdge(end)) return {start, end - start};
    }
    return {std::string_view::npos, 0};
}

// The words of a heading, one at a time (a field may be megabytes of
// them): each as written, in lower case when it is short enough to be a
// name's or a unit's, and the character after it ('\0' at the end).
class THeadingWords {
public:
    THeadingWords(std::string_view text, std::string_view separators) : text_(text)
    {
        for (const char c : separators) separators_[Byte(c) / 64] |= std::uint64_t{1} << (Byte(c) % 64);
    }
    struct TWord {
        std::string_view text;
        std::string lower;
        char after = '\0';
    };
    bool Next(TWord& word)
    {
        while (at_ < text_.size()) {
            std::size_t end = at_;
            while (end < text_.size() && !IsSeparator(text_[end])) ++end;
            const std::size_t start = at_;
            at_ = end + 1;
            if (end == start) continue;
            word.text = text_.substr(start, end - start);
            // Lowered in the room the last word left.
            word.lower.assign(word.text.substr(0, word.text.size() <= LongestWord ? word.text.size() : 0));
            word.lower = HeadingLower(std::move(word.lower));
            word.after = end < text_.size() ? text_[end] : '\0';
            return true;
        }
        return false;
    }

private:
    // Longer than any name's word or unit's ("millimetres").
    static constexpr std::size_t LongestWord = 16;
    static unsigned Byte(char c) { return static_cast<unsigned char>(c); }
    // A set of bytes, not a search of the separators for each character: a field may be megabytes.
    bool IsSeparator(char c) const { return (separators_[Byte(c) / 64] >> (Byte(c) % 64) & 1U) != 0; }
    std::string_view text_;
    std::array<std::uint64_t, 4> separators_{};
    std::size_t at_ = 0;
};

// The heading's name as ColumnNamed reads it: its words, lower case, one
// blank apart; "" when it is too long to be a name.
class TNameWords {
public:
    void Add(const THeadingWords::TWord& word)
    {
        const std::string_view lower = word.lower;
        magnetic_ = magnetic_ || lower == "mag" || lower == "magnetic";
        offset_ = offset_ || lower == "offset";
        beforeLast_ = std::move(last_);
        last_ = word.lower;
        if (word.lower.empty() || joined_.size() > LongestName) tooLong_ = true;
        if (!tooLong_) joined_ += (joined_.empty() ? "" : " ") + word.lower, written_.emplace_back(word.text);
    }
    std::string Joined() const { return tooLong_ ? std::string() : joined_; }
    // Its words as written; none when it is too long to be a name.
    std::vector<std::string> Written() const { return tooLong_ ? std::vector<std::string>() : written_; }
    // A borehole's dip, not the earth field's, nor one corrected by an
    // offset, which the grids export beside the dip itself.
    bool Dip() const
    {
        return !magnetic_ && !offset_ &&
               (last_ == "dip" || (last_ == "angle" && beforeLast_ == "dip") || last_ == "plunge");
    }
    // Plunges count from the horizontal too, with no sign every file agrees on.
    bool Plunge() const { return Dip() && last_ == "plunge"; }

private:
    static constexpr std::size_t LongestName = 32;
    std::string joined_, last_, beforeLast_;
    std::vector<std::string> written_;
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

// What brackets hold as a unit: all of it when it is one; its one unit
// among qualifiers ("ft RKB"); "" when it holds qualifiers only ("True",
// "RKB"); all of it, kept as written and so no unit that can be read, when
// anything else is there ("0.1 ft", "furlongs").
// A view of `inside`, or of `held` where the units are written anew: a
// units row's title of kilobytes is not copied to be weighed.
std::string_view BracketUnit(std::string_view inside, std::string& held)
{
    if (inside.empty()) return "()";
    if (inside.size() <= LongestUnitWord && WordUnit(HeadingLower(std::string(inside))) != EUnit::Other) return inside;
    TUnitWords units;
    THeadingWords::TWord word;
    // The first word that is neither unit nor qualifier decides: a title of kilobytes is not read on.
    for (THeadingWords words(inside, " \t,"); words.Next(word);) {
        if (IsUnitWord(word.lower)) units.Add(word);
        else if (!IsBracketQualifier(word.lower)) return inside;
    }
    if (!units.Any()) return {};
    if (units.Unit() == EUnit::Other) return inside;
    held = units.Text();
    return held;
}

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

// "US ft", "US survey feet", "survey ft": a word that makes the feet after
// it survey feet, which no depth is read in as feet. `words` stands after it.
bool IsSurveyFeetWord(const std::string& lower, const THeadingWords& words)
{
    // Views compare their lengths first: each word of a field of megabytes comes here.
    if (std::string_view(lower) != "us" && std::string_view(lower) != "survey") return false;
    THeadingWords next = words;
    THeadingWords::TWord word;
    return next.Next(word) && ((lower == "us" && word.lower == "survey") || WordUnit(word.lower) == EUnit::Feet);
}

// The north a heading's words name: "True", "TN", "°TN" true; "Grid",
// "GN", "degGN" grid; "Mag", "MN" magnetic.
TImportHeading::ENorth NorthOf(std::string_view text, std::string* gridWord = nullptr)
{
    using ENorth = TImportHeading::ENorth;
    ENorth north = ENorth::None;
    THeadingWords::TWord word;
    for (THeadingWords words(text, " \t_-./,:()[]{}"); words.Next(word);) {
        const std::string_view lower = word.lower;
        const auto glued = [&](std::string_view mark) {
            return lower == mark || (IsGluedAngleUnit(lower) && lower.ends_with(mark));
        };
        const ENorth named = glued("true") || glued("tn")   ? ENorth::True
                             : glued("grid") || glued("gn") ? ENorth::Grid
                             : IsMagneticWord(word.lower)   ? ENorth::Magnetic
                                                            : ENorth::None;
        if (named != ENorth::None) north = north == ENorth::None || north == named ? named : ENorth::Mixed;
        if (named == ENorth::Grid && gridWord && gridWord->empty()) *gridWord = std::string(word.text);
    }
    return north;
}

std::string NameOf(std::string_view text)
{
    TNameWords name;
    THeadingWords::TWord word;
    for (THeadingWords words(text, NameSeparators); words.Next(word);) name.Add(word);
    return name.Joined();
}

// Letters written after a name's word that no unit is ("Depthmax",
// "DEPTHXY", "Azimuthal"): as written, else "".
std::string LettersAfterName(std::string_view head)
{
    static constexpr std::array<std::string_view, 12> Names{"inclination", "azimuth", "inclin", "depth", "dept", "azim",
                                                            "incl",        "azi",     "inc",    "dip",   "md",   "az"};
    THeadingWords::TWord word;
    THeadingWords words(head, NameSeparators);
    if (!words.Next(word) || word.lower.empty() || ColumnNamed(word.lower) != EColumn::None ||
        GluedNameLength(word.lower) > 0 || !GluedUnit(word.lower).empty())
        return {};
    for (const std::string_view name : Names)
        if (word.lower.size() > name.size() && word.lower.starts_with(name))
            return std::string(word.text.substr(name.size(), LongestDoubt));
    return {};
}

// The words of a name after a column's name ("furlongs" of "depth
// furlongs") that are no qualifier, or magnetic ("Azimuth Mag"); none where
// the name starts with no column's. `leading` is the column its first words name.
std::vector<std::string> WordsAfterName(const std::vector<std::string>& written, EColumn& leading)
{
    std::vector<std::string> words;
    for (const std::string& word : written) words.push_back(HeadingLower(word));
    std::size_t named = 0;
    for (std::size_t length = 1; length <= std::min<std::size_t>(2, words.size()); ++length) {
        std::string name;
        for (std::size_t n = 0; n < length; ++n) name += (n == 0 ? "" : " ") + words[n];
        if (ColumnNamed(name) != EColumn::None || name == "dip" || name == "plunge")
            named = length, leading = ColumnNamed(name);
    }
    if (named == 0) return {};
    std::vector<std::string> after;
    for (std::size_t n = named; n < words.size(); ++n)
        if ((!IsQualifier(words[n]) || IsMagneticWord(words[n])) && words[n] != "in") after.push_back(written[n]);
    return after;
}

// Whether a name is an azimuth's followed by norths only ("Azi GN", "Azimuth
// True North"), none of them a datum's word.
bool OnlyNorthsAfterName(const std::vector<std::string>& written)
{
    if (written.size() < 2 || ColumnNamed(HeadingLower(written.front())) != EColumn::Azimuth) return false;
    return std::all_of(written.begin() + 1, written.end(), [](const std::string& word) {
        const std::string lower = HeadingLower(word);
        return IsQualifier(lower) && std::find(Datums.begin(), Datums.end(), std::string_view(lower)) == Datums.end();
    });
}

}  // namespace

TImportHeading::TImportHeading(const std::string& field) : field_(field)
{
    // The field is copied only where its text changes: it may be megabytes.
    std::string converted, changed, northAbbreviation, northLetters;
    std::string_view text = HeadingTrimmedView(ReadableView(field, converted));
    // "M.D." may be a unit's letter as well as a name's: it gives no unit,
    // and it is kept to be said. In brackets it says the kind of depth.
    if (const auto [at, length] = Abbreviation(text); at != std::string::npos) {
        std::string letters;
        for (const char c : text.substr(at, length))
            if (c != '.') letters += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const bool kind = IsDepthKind(letters);
        changed = std::string(text);
        if (kind && InBrackets(text, at)) {
            changed.replace(at, length, letters);
        } else if (letters == "tn" || letters == "gn" || letters == "mn") {
            // A north spelt with dots ("Azim (G.N.)") is read as "GN"; a doubt quotes it as written.
            northAbbreviation = std::string(text.substr(at, length));
            northLetters.clear();
            for (const char c : northAbbreviation)
                if (c != '.') northLetters += c;
            changed.replace(at, length, northLetters);
        } else {
            unplaced_ = std::string(text.substr(at, length));
            tvd_ = letters == "tvd" || letters == "tvdss";
            md_ = letters == "md";
            // In brackets it stays as written, the unit a doubt quotes ("Depth (F.T.)"), not an empty "()".
            if (!InBrackets(text, at)) changed.replace(at, length, " ");
        }
        text = changed;
    }
    const auto seen = [this](const std::string& lower) {
        tvd_ = tvd_ || IsTvd(lower);
        const std::string_view word = lower;
        md_ = md_ || word == "md" || word == "measured" || word == "ah" || IsGluedToMd(lower);
    };
    std::vector<std::string> units;
    // The first few units as written; a later one that disagrees stands last.
    const auto addUnit = [&units](std::string unit) {
        if (units.size() < MostUnitTexts) units.push_back(std::move(unit));
        else if (WordUnit(HeadingLower(unit)) != WordUnit(HeadingLower(units.front()))) units.back() = std::move(unit);
    };
    std::string magneticWord;
    TNameWords name;
    THeadingWords::TWord word;
    const std::size_t open = text.find_first_of("([{");
    const std::string_view head = std::string_view(text).substr(0, open == std::string::npos ? text.size() : open);
    {
        // "md_m", "DEPT.FT", "MD/ft", "MD ft RKB", "DEPTHFT": the first unit
        // word after the first word, or glued to a name's, unless the words
        // all name a column ("measured depth"); the name is the words before
        // it. After the unit only qualifiers may follow ("RKB"), and before
        // it no scale ("0.1 ft"): else the unit cannot be read, and is kept
        // as written. What stands before a bracket is read so too.
        const bool wholeName = ColumnNamed(NameOf(head)) != EColumn::None;
        bool first = true;
        TUnitWords unitWords;
        // An "in" right before the unit is no part of the name ("Depth in metres").
        std::optional<THeadingWords::TWord> in;
        const auto offset = [&](const THeadingWords::TWord& w) { return std::size_t(w.text.data() - head.data()); };
        std::size_t unitAt = std::string::npos, unitEnd = 0, scaleAt = std::string::npos;
        bool digitsBefore = false, beside = false;
        char before = '\0';
        // A name's word with its unit glued on gives the name's part to the
        // name and the unit's to the unit words.
        const auto nameWord = [&](THeadingWords::TWord w) {
            if (const std::size_t length = GluedNameLength(w.lower)) {
                unitWords.Add({w.text.substr(length), w.lower.substr(length), w.after});
                w.text = w.text.substr(0, length);
                w.lower.resize(length);
            }
            name.Add(w);
        };
        for (THeadingWords words(head, NameSeparators); words.Next(word); first = false, before = word.after) {
            seen(word.lower);
            // A unit glued to its datum is no name even as the first word ("ftMD"),
            // nor is the "US" of survey feet ("M.D./US ft").
            const bool isUnit = IsSurveyFeetWord(word.lower, words) || IsScaledUnitWord(word.lower) ||
                                (!wholeName && word.after != '/' &&
                                 ((!first && IsUnitWord(word.lower)) || !GluedUnit(word.lower).empty()));
            // Digits after a '/' are a scale too ("Depth/100 ft"): a rate's
            // ("deg/100ft") are glued to their unit.
            const bool scale = !wholeName && (before != '/' || IsScaleMark(word.lower)) && IsScaleWord(word.lower);
            if (unitWords.Any()) {
                if (isUnit) unitWords.Add(word), unitEnd = offset(word) + word.text.size();
                else if (!IsQualifier(word.lower)) beside = true;
                else if (IsMagneticWord(word.lower) && magneticWord.empty()) magneticWord = std::string(word.text);
                in.reset();
            } else if (isUnit) {
                unitWords.Add(word);
                unitAt = digitsBefore ? scaleAt : offset(word);
                unitEnd = offset(word) + word.text.size();
                in.reset();
            } else if (scale && word.lower.find_first_not_of("0123456789") != std::string::npos) {
                // "100ft": a unit with its scale glued on.
                unitWords.Add(word);
                unitAt = digitsBefore ? scaleAt : offset(word);
                unitEnd = offset(word) + word.text.size();
            } else {
                if (in) name.Add(*in), in.reset();
                if (!first && word.lower == "in") in = word;
                else if (!wholeName && word.after != '/' && GluedNameLength(word.lower) > 0) {
                    unitAt = offset(word) + GluedNameLength(word.lower);
                    unitEnd = offset(word) + word.text.size();
                    nameWord(word);
                } else name.Add(word);
            }
            if (!unitWords.Any()) {
                if (scale && !digitsBefore) scaleAt = offset(word);
                digitsBefore = scale;
            }
        }
        if (in) name.Add(*in);
        // What stands beside the unit makes it one that cannot be read: kept whole.
        if (unitWords.Any())
            addUnit(beside || scaleAt == unitAt
                        ? std::string(head.substr(unitAt, beside ? head.size() - unitAt : unitEnd - unitAt))
                        : unitWords.Text());
    }
    const bool dipName = name.Dip();
    // After the name, each bracket and each word outside one: a unit, a
    // qualifier, a dip's sign, a scale, or a word in doubt. "Depth (RKB)
    // [ft]" is in feet, "Depth (ft) TVD" a vertical depth, "Depth (ft) x10"
    // in no unit that can be read.
    std::vector<std::string> besideUnit;
    bool scaled = false;
    for (std::size_t at = open; at < text.size();) {
        if (std::string_view("([{").find(text[at]) != std::string_view::npos) {
            const std::size_t close = text.find_first_of(")]}", at + 1);
            const std::string inside = std::string(
                HeadingTrimmedView(text.substr(at + 1, close == std::string::npos ? std::string::npos : close - at - 1)));
            at = close == std::string::npos ? text.size() : close + 1;
            for (THeadingWords words(inside, " \t,"); words.Next(word);) {
                seen(word.lower);
                if (IsMagneticWord(word.lower) && magneticWord.empty()) magneticWord = std::string(word.text);
            }
            if (dipName && dipSign_ == EDipSign::None) {
                dipSign_ = StatedDipSign(HeadingLower(inside));
                if (dipSign_ != EDipSign::None) continue;
            }
            std::string held;
            if (const std::string_view unit = BracketUnit(inside, held); !unit.empty()) addUnit(std::string(unit));
            continue;
        }
        const std::size_t next = std::min(text.find_first_of("([{", at), text.size());
        const std::string_view between = std::string_view(text).substr(at, next - at);
        at = next;
        char before = '\0';
        for (THeadingWords words(between, NameSeparators); words.Next(word); before = word.after) {
            seen(word.lower);
            // A rate's words ("deg/100ft") are no unit of the column's.
            const bool rate = word.after == '/' || before == '/';
            const bool scale = IsScaleMark(word.lower) || (!rate && IsScaleWord(word.lower));
            if (IsMagneticWord(word.lower)) {
                if (magneticWord.empty()) magneticWord = std::string(word.text);
            } else if (!IsQualifier(word.lower)) {
                if (!scale && !rate && IsUnitWord(word.lower)) {
                    addUnit(std::string(word.text.substr(0, LongestDoubt)));
                    continue;
                }
                // A field may be megabytes of such words: the first few are kept.
                if (besideUnit.size() < MostUnitTexts) besideUnit.emplace_back(word.text.substr(0, LongestDoubt));
                if (scale) scaled = true;
                else AddDoubt(word.text, EDoubt::Unknown);
            }
        }
    }
    // A word beside a unit, or a scale, leaves no unit that can be read.
    if (!besideUnit.empty() && (!units.empty() || scaled)) {
        for (std::string& w : besideUnit) addUnit(std::move(w));
        doubts_.clear();
        doubtCount_ = 0;
    }
    column_ = ColumnNamed(name.Joined());
    plunge_ = name.Plunge();
    // The earth field's dip or inclination is no hole's; a magnetic azimuth
    // is a hole's, from another north.
    magnetic_ = !magneticWord.empty();
    dip_ = dipName && !magnetic_;
    if (magnetic_) AddDoubt(magneticWord, EDoubt::Magnetic);
    // Before a dip's name only the hole's words stand ("Hole Dip", "True
    // Dip"); "Bedding Dip" or "Apparent Dip" is no dip of the hole's.
    if (dip_) {
        const std::vector<std::string> written = name.Written();
        for (const std::string& word : written) {
            const std::string lower = HeadingLower(word);
            if (lower == "dip" || lower == "plunge") break;
            if (!IsQualifier(lower) && lower != "hole" && lower != "borehole" && lower != "drillhole")
                AddDoubt(word, EDoubt::Unknown);
        }
    }
    if (column_ == EColumn::None && !dip_ && !plunge_) {
        // Letters after a name ("Depthmax", "DEPTHXY"), or words after it
        // that are no qualifier ("Depth furlongs", "Azimuth Correction"):
        // no unit, nor the column.
        if (const std::string rest = LettersAfterName(head); !rest.empty()) AddDoubt(rest, EDoubt::Unknown);
        // A unit where the name would be ("ft", "Feet"): no column's name,
        // and no unit this heading gives.
        if (const std::vector<std::string> written = name.Written();
            !written.empty() && IsUnitWord(HeadingLower(written.front())))
            AddDoubt(written.front(), EDoubt::Unknown);
        EColumn leading = EColumn::None;
        const std::vector<std::string> afterName = WordsAfterName(name.Written(), leading);
        // "Azimuth Magnetic" heads azimuths from another north.
        azimuthNamed_ = leading == EColumn::Azimuth;
        // "Azi GN", "Azimuth True North": the column as "Azimuth (GN)" names it.
        if (azimuthNamed_ && OnlyNorthsAfterName(name.Written())) column_ = EColumn::Azimuth;
        for (const std::string& after : afterName) {
            // A scale written as such is none to read past ("Depth x10").
            const std::string lower = HeadingLower(after);
            if (IsScaleMark(lower) && lower.find_first_not_of("0123456789") != std::string::npos) {
                addUnit(after);
                continue;
            }
            // "Azimuth Mag", "Dip Mag": another north, or the earth field's dip.
            magnetic_ = magnetic_ || IsMagneticWord(lower);
            AddDoubt(after, IsMagneticWord(lower) ? EDoubt::Magnetic : EDoubt::Unknown);
        }
        // "Magnetic Azimuth", "Mag Dip": the same, written before the name.
        if (const std::vector<std::string> written = name.Written();
            written.size() > 1 && IsMagneticWord(HeadingLower(written.front()))) {
            std::string rest;
            for (std::size_t n = 1; n < written.size(); ++n) rest += (n == 1 ? "" : " ") + HeadingLower(written[n]);
            if (const EColumn named = ColumnNamed(rest); named != EColumn::None || rest == "dip") {
                magnetic_ = true;
                azimuthNamed_ = named == EColumn::Azimuth;
                AddDoubt(written.front(), EDoubt::Magnetic);
            }
        }
    }
    if (!dip_) dipSign_ = EDipSign::None;
    if (Azimuths()) {
        std::string gridWord;
        north_ = NorthOf(text, &gridWord);
        // The stations hold azimuths from true north; a grid one is stored
        // as written, no convergence applied, which is said before.
        if (!gridWord.empty() && !magnetic_) AddDoubt(gridWord, EDoubt::Grid);
    }
    if (!northAbbreviation.empty())
        for (TDoubt& doubt : doubts_)
            if (doubt.word == northLetters) doubt.word = northAbbreviation;
    if (units.empty()) return;
    // Units that agree are the first as written; else all of them, which
    // cannot be read.
    std::string unit = units.front();
    const EUnit firstUnit = WordUnit(HeadingLower(unit));
    for (std::size_t n = 1; n < units.size(); ++n)
        if (firstUnit == EUnit::Other || WordUnit(HeadingLower(units[n])) != firstUnit) {
            for (std::size_t other = 1; other < units.size(); ++other) unit += " " + units[other];
            break;
        }
    unitText_ = unit;
    unit_ = WordUnit(HeadingLower(unit));
    if (column_ == EColumn::None) return;
    // Named, the column's kind says which units it can be in.
    const bool depth = column_ == EColumn::Depth;
    if (depth == (unit_ == EUnit::Degrees)) unit_ = EUnit::Other;
}

void TImportHeading::AddDoubt(std::string_view word, EDoubt why)
{
    if (doubts_.size() < MostDoubts) doubts_.push_back({std::string(word.substr(0, LongestDoubt)), why});
    ++doubtCount_;
}

namespace {

// Whether the heading names a column of the kind (0 depth, 1 inclination, 2 azimuth).
bool NamesKind(const TImportHeading& heading, std::size_t kind)
{
    constexpr std::array<EColumn, 3> Kinds{EColumn::Depth, EColumn::Inclination, EColumn::Azimuth};
    // A true vertical depth is no measured depth, whatever its name
    // ("Depth (TVD)"); the earth field's inclination no hole's.
    return heading.Column() == Kinds[kind] && !(kind == 0 && heading.Tvd()) && !(kind == 1 && heading.Magnetic());
}

}  // namespace

std::vector<int> TImportHeading::NamedColumns(const std::vector<TImportHeading>& heading)
{
    std::vector<int> named{-1, -1, -1};
    for (std::size_t kind = 0; kind < named.size(); ++kind)
        for (std::size_t column = 0; column < heading.size() && named[kind] < 0; ++column)
            if (NamesKind(heading[column], kind)) named[kind] = static_cast<int>(column);
    // The stations hold azimuths from true north: a grid or magnetic one
    // written first is not taken before a true one beside it.
    if (const int first = named[2]; first >= 0 && heading[static_cast<std::size_t>(first)].OtherNorth())
        for (std::size_t column = static_cast<std::size_t>(first) + 1; column < heading.size(); ++column)
            if (NamesKind(heading[column], 2) && !heading[column].OtherNorth()) {
                named[2] = static_cast<int>(column);
                break;
            }
    // A drillhole's survey gives its dip where others give the inclination.
    for (std::size_t column = 0; column < heading.size() && named[1] < 0; ++column)
        if (heading[column].Dip()) named[1] = static_cast<int>(column);
    return named;
}

std::vector<int> TImportHeading::Rivals(const std::vector<TImportHeading>& heading, std::size_t kind, int picked)
{
    std::vector<int> rivals;
    for (std::size_t column = 0; column < heading.size(); ++column)
        if (static_cast<int>(column) != picked && NamesKind(heading[column], kind))
            rivals.push_back(static_cast<int>(column));
    return rivals;
}

TImportHeading::EUnit TImportHeading::UnitOf(const std::string& text)
{
    std::string converted;
    std::string_view trimmed = HeadingTrimmedView(ReadableView(text, converted));
    if (trimmed.size() >= 2 &&
        ((trimmed.front() == '(' && trimmed.back() == ')') || (trimmed.front() == '[' && trimmed.back() == ']') ||
         (trimmed.front() == '{' && trimmed.back() == '}')))
        trimmed = HeadingTrimmedView(trimmed.substr(1, trimmed.size() - 2));
    if (trimmed.empty()) return EUnit::None;
    std::string held;
    const std::string_view unit = BracketUnit(trimmed, held);
    if (unit.empty()) return EUnit::None;
    // A title of kilobytes is read to its first word, and is no unit.
    return unit.size() > LongestUnitWord ? EUnit::Other : WordUnit(HeadingLower(std::string(unit)));
}

std::string TImportHeading::Readable(const std::string& field)
{
    // A Windows program's file, whose 0xB0 is the degree sign.
    return IsUtf8(field) ? field : FromWindows1252(field);
}
