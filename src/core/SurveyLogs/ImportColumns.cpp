#include "core/SurveyLogs/ImportColumns.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <string_view>
#include <utility>

#include "core/common/DelimitedText.h"
#include "core/common/TextEncoding.h"
#include "platform/Regional.h"

namespace {

using EColumnUnit = TImportColumns::EUnit;

const char* const ColumnKindNames[] = {"depth", "inclination", "azimuth"};
const char* const ColumnKindTitles[] = {"Depth", "Inclination", "Azimuth"};

bool IsNumberField(std::string_view field)
{
    double value = 0;
    return qvp::TryParseDouble(field, value);
}

// The unit of length a value of a row carries: alone ("ft", "m", "feet")
// or after a number ("999.8 ft", "300m"); None for any other value.
EColumnUnit ValueLengthUnit(const std::string& field)
{
    // Longer is no unit nor a length with one.
    constexpr std::size_t LongestValue = 32;
    const std::string_view text = TImportColumns::WithoutBlanks(field);
    if (text.empty() || text.size() > LongestValue) return EColumnUnit::None;
    const auto last = text.find_last_of("0123456789");
    if (last != std::string_view::npos &&
        (last + 1 == text.size() ||
         text.substr(0, last + 1).find_first_not_of("+-0123456789.,") != std::string_view::npos))
        return EColumnUnit::None;
    const EColumnUnit unit =
        TImportColumns::WrittenLengthUnit(last == std::string_view::npos ? text : text.substr(last + 1));
    return unit == EColumnUnit::Metres || unit == EColumnUnit::Feet ? unit : EColumnUnit::None;
}

bool IsBlankField(const std::string& field) { return field.find_first_not_of(" \t") == std::string::npos; }

// A line with a field that is no number.
bool IsWordsRow(const std::vector<std::string>& fields)
{
    return std::any_of(fields.begin(), fields.end(),
                       [](const std::string& field) { return !IsBlankField(field) && !IsNumberField(field); });
}

// A field led by the name of a kind of depth ("MD AH FT", "TVD ft", "M.D. m",
// "mdFT") heads its column: the unit after the name is the heading's, not a
// units row's ("ft MD").
bool LedByDepthKind(const std::string& field)
{
    std::string first;
    for (const char c : field) {
        if (std::isalpha(static_cast<unsigned char>(c)) != 0) {
            first += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (first.size() > 12) return false;
        } else if (!(c == '.' && !first.empty()) && !(first.empty() && (c == ' ' || c == '\t'))) {
            break;
        }
    }
    for (const std::string name : {"tvdss", "tvd", "md"}) {
        if (first.rfind(name, 0) != 0) continue;
        if (first.size() == name.size()) return true;
        // The name with a length unit glued on.
        const EColumnUnit glued = TImportHeading::UnitOf(first.substr(name.size()));
        return glued == EColumnUnit::Metres || glued == EColumnUnit::Feet;
    }
    return false;
}

// A line whose fields are all words or blank, with a unit among them.
bool IsUnitsRow(const std::vector<std::string>& fields)
{
    bool unit = false;
    for (const std::string& field : fields) {
        if (!IsBlankField(field) && IsNumberField(field)) return false;
        // A title of kilobytes is no unit's name, and is not read as one.
        if (field.size() > TImportColumns::MaxSearchedField || LedByDepthKind(field)) continue;
        const EColumnUnit named = TImportHeading::UnitOf(field);
        unit = unit || named == EColumnUnit::Metres || named == EColumnUnit::Feet || named == EColumnUnit::Degrees;
    }
    return unit;
}

// Without a copy: the lines above a heading may be kilobytes each.
std::string_view FieldTrimmedView(std::string_view field)
{
    const std::size_t first = field.find_first_not_of(" \t");
    return first == std::string::npos ? std::string_view()
                                      : field.substr(first, field.find_last_not_of(" \t") - first + 1);
}

std::string FieldTrimmed(const std::string& field) { return std::string(FieldTrimmedView(field)); }

// The length of the box-drawing character (U+2500 to U+257F: "═", "─")
// at `at`; 0 when none starts there.
std::size_t BoxDrawingAt(const std::string& text, std::size_t at)
{
    return at + 2 < text.size() && text[at] == '\xE2' && (text[at + 1] == '\x94' || text[at + 1] == '\x95') ? 3 : 0;
}

// A line of rules: each field blank or drawn of '-', '=', '_', '~', '*',
// box-drawing lines, '+', '|' and blanks, two of the drawing ones at least
// ("-----------", "---,---,---", "===|===", "****", "═══").
bool IsRuleRow(const std::vector<std::string>& fields)
{
    bool rule = false;
    for (const std::string& field : fields) {
        if (IsBlankField(field)) continue;
        std::size_t drawn = 0;
        for (std::size_t at = 0; at < field.size();) {
            if (const std::size_t box = BoxDrawingAt(field, at)) {
                ++drawn;
                at += box;
                continue;
            }
            const char c = field[at++];
            if (std::string_view("-=_~*").find(c) != std::string_view::npos) ++drawn;
            else if (std::string_view("+| \t").find(c) == std::string_view::npos) return false;
        }
        if (drawn < 2) return false;
        rule = true;
    }
    return rule;
}

// A line that starts with '#', "//", '%' or ';', or with '*' before a
// letter ("* survey of 12 May"): a rule is all stars, a number after one
// ("*300") is no comment's.
bool IsCommentRow(const std::vector<std::string>& fields)
{
    for (const std::string& field : fields) {
        if (IsBlankField(field)) continue;
        const std::string_view text = FieldTrimmedView(field);
        if (text.starts_with('*')) {
            const std::size_t after = text.find_first_not_of("* \t");
            return after != std::string::npos && std::isalpha(static_cast<unsigned char>(text[after])) != 0;
        }
        return text.starts_with('#') || text.starts_with("//") || text.starts_with('%') || text.starts_with(';');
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
    // Not copied: a heading's field may be megabytes.
    std::string_view text(field);
    text.remove_prefix(std::min(text.size(), text.find_first_not_of(" \t")));
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    // A finite number is written in these alone, after blanks and a plus:
    // a digit past the first other character leaves none to read, and a
    // title ("Note 12 ...") is not walked to its end for its last digit.
    std::size_t number = 0;
    while (number < text.size() && static_cast<unsigned char>(text[number]) <= ' ') ++number;
    if (number < text.size() && text[number] == '+') ++number;
    while (number < text.size() && std::string_view("0123456789.,eE+-").find(text[number]) != std::string_view::npos)
        ++number;
    if (std::any_of(text.begin() + static_cast<std::ptrdiff_t>(number), text.end(), isDigit)) return false;
    const std::string_view written = text.substr(0, number);
    const auto digit = std::find_if(written.rbegin(), written.rend(), isDigit);
    double value = 0;
    return digit != written.rend() &&
           qvp::TryParseDouble(written.substr(0, written.size() - static_cast<std::size_t>(digit - written.rbegin())), value);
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

// A line of three words or more and no number, no comment: a heading,
// though it may name no column this program knows ("Tiefe,Neigung,Richtung").
bool IsHeadingWords(const std::vector<std::string>& fields)
{
    std::size_t words = 0;
    for (const std::string& field : fields) {
        if (IsBlankField(field)) continue;
        if (IsNumberField(FieldTrimmed(field))) return false;
        ++words;
    }
    return words >= 3 && !IsCommentRow(fields);
}

// A line numbering the columns from 1 or 0, as some listings put above
// their heading: "1,2,3,4", also with a number left out or decorated
// ("1,2,4", "1.,2.,3.", "(1),(2),(3)", "[0],[1],[2]").
bool IsColumnNumbers(const std::vector<std::string>& fields)
{
    std::size_t count = fields.size();
    while (count > 0 && IsBlankField(fields[count - 1])) --count;
    if (count < 3) return false;
    int last = -1;
    for (std::size_t n = 0; n < count; ++n) {
        std::string text = FieldTrimmed(fields[n]);
        if (text.size() >= 2 &&
            ((text.front() == '(' && text.back() == ')') || (text.front() == '[' && text.back() == ']')))
            text = text.substr(1, text.size() - 2);
        if (!text.empty() && text.back() == '.') text.pop_back();
        if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos) return false;
        const int number = std::stoi(text);
        if (n == 0 ? number > 1 : number <= last) return false;
        last = number;
    }
    return true;
}

// The fields of a line that is not blank, trimmed.
std::vector<std::string> Filled(const std::vector<std::string>& fields)
{
    std::vector<std::string> filled;
    for (const std::string& field : fields)
        if (!IsBlankField(field)) filled.push_back(FieldTrimmed(field));
    return filled;
}

// As Filled, without copies.
std::vector<std::string_view> FilledViews(const std::vector<std::string>& fields)
{
    std::vector<std::string_view> filled;
    for (const std::string& field : fields)
        if (!IsBlankField(field)) filled.push_back(FieldTrimmedView(field));
    return filled;
}

std::string Lowered(std::string text)
{
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A key and its value: "Company: Acme", "Depth units = feet", "Job No,1234",
// "Units:,ft". False for a line of another shape.
bool KeyAndValue(const std::vector<std::string>& fields, std::string& key, std::string& value)
{
    const std::vector<std::string_view> filled = FilledViews(fields);
    if (filled.empty()) return false;
    const std::string_view first = filled[0];
    // Not a search of ":=" for each character: a title may be kilobytes.
    const std::size_t mark = std::min(first.find(':'), first.find('='));
    const auto hasLetter = [](std::string_view text) {
        return std::any_of(text.begin(), text.end(),
                           [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
    };
    // "Well: A-7, Rig: 12" is keys and values too.
    if (mark < first.size()) {
        key = FieldTrimmedView(first.substr(0, mark));
        value = FieldTrimmedView(first.substr(mark + 1));
        if (value.empty() && filled.size() == 2) value = filled[1];
        return hasLetter(key) && !value.empty();
    }
    if (filled.size() != 2 || !hasLetter(first) || IsNumberField(first)) return false;
    key = first;
    value = filled[1];
    return true;
}

bool SaysALength(const std::vector<std::string>& fields);

// A key and its value marked by ":" or "=" ("Well: A-7", "North Reference = Grid"), in a field or two: a
// line of three fields or more may be a heading whose first cell gives its unit so ("Depth: m,Inc,Azi").
bool IsMarkedKey(const std::vector<std::string>& fields)
{
    std::string key, value;
    if (!KeyAndValue(fields, key, value)) return false;
    const std::vector<std::string_view> filled = FilledViews(fields);
    return !filled.empty() && filled.size() <= 2 && filled[0].find_first_of(":=") != std::string_view::npos;
}

// The unit of length a key's line gives the file's depths: a key of the
// word "unit" or "units" and no word of another quantity ("Depth units",
// "UNITS", "Units of length"; not "Time units") whose value is one unit of
// length or a system of them ("feet", "m", "metric"); Other where the value
// says a length that is neither m nor ft ("US survey feet", "km"), or
// where the key names the depths' unit and the value is no unit read
// ("Depth Unit: fathoms"); None otherwise. `said` is the value as written.
TImportHeading::EUnit KeyLengthUnit(const std::vector<std::string>& fields, std::string* said = nullptr)
{
    using EUnit = TImportHeading::EUnit;
    static const char* const Lengths[] = {"depth",    "depths", "length", "lengths", "distance",
                                          "measured", "md",     "survey", "data",    "file",
                                          "system",   "of",     "the",    "well",    "default"};
    // A key that names the depths' unit ("Depth Unit", "Length units") gives
    // them one, whatever its value: one this program cannot read is refused.
    static const char* const DepthWords[] = {"depth", "depths", "length", "lengths", "distance", "measured", "md"};
    const auto namesDepths = [](const std::string& text) {
        std::string word;
        for (const char c : Lowered(text) + " ") {
            if (std::isalpha(static_cast<unsigned char>(c))) {
                word += c;
                continue;
            }
            if (std::any_of(std::begin(DepthWords), std::end(DepthWords),
                            [&word](const char* depth) { return word == depth; }))
                return true;
            word.clear();
        }
        return false;
    };
    std::string key, value;
    const std::vector<std::string_view> filled = FilledViews(fields);
    // Pairs of keys and values in comma fields ("Depth Units,Feet,Angle Units,Degrees"): the depths' pair.
    for (std::size_t at = 0; filled.size() >= 4 && filled.size() % 2 == 0 && at < filled.size() && key.empty();
         at += 2)
        if (namesDepths(std::string(filled[at])) && filled[at].find_first_of(":=") == std::string_view::npos)
            key = filled[at], value = filled[at + 1];
    if (!key.empty()) {
    } else if (!KeyAndValue(fields, key, value)) {
        // "UNITS ft", "Depth units   FEET": the key's words and the value
        // apart by blanks only, the key of letters alone ("UNITS 0.1 ft" is none).
        if (filled.size() != 1) return EUnit::None;
        const std::size_t blank = filled[0].find_last_of(" \t");
        if (blank == std::string::npos) return EUnit::None;
        // Weighed before it is copied: a title of kilobytes is no key.
        const std::string_view keyWords = FieldTrimmedView(filled[0].substr(0, blank));
        if (keyWords.empty() || std::any_of(keyWords.begin(), keyWords.end(), [](char c) {
                return !std::isalpha(static_cast<unsigned char>(c)) && c != ' ' && c != '\t';
            }))
            return EUnit::None;
        key = keyWords;
        value = filled[0].substr(blank + 1);
    }
    // Another key after a ";" is not the unit's ("Depth unit: m; angle unit: deg"); keys inside the value
    // give each quantity its own ("Units: Depth=ft, Angles=deg"): the depths' is taken.
    value = std::string(FieldTrimmedView(value.substr(0, value.find(';'))));
    if (value.find_first_of("=:") != std::string::npos) {
        for (std::size_t at = 0; at <= value.size();) {
            const std::size_t end = std::min(value.find(',', at), value.size());
            const std::string part = value.substr(at, end - at);
            if (const std::size_t mark = part.find_first_of("=:"); mark != std::string::npos &&
                                                                   namesDepths(part.substr(0, mark))) {
                key += " " + part.substr(0, mark);
                value = std::string(FieldTrimmedView(part.substr(mark + 1)));
                break;
            }
            at = end + 1;
        }
    }
    const bool ofDepths = namesDepths(key);
    bool units = false;
    std::string word;
    for (const char c : Lowered(key) + " ") {
        if (std::isalpha(static_cast<unsigned char>(c))) {
            word += c;
            continue;
        }
        if (word == "unit" || word == "units") units = true;
        else if (!word.empty() && std::none_of(std::begin(Lengths), std::end(Lengths),
                                               [&word](const char* length) { return word == length; }))
            return EUnit::None;
        word.clear();
    }
    if (!units) return EUnit::None;
    if (said) *said = value;
    const std::string lower = Lowered(value);
    if (lower == "metric") return EUnit::Metres;
    if (lower == "imperial") return EUnit::Feet;
    const EUnit unit = TImportHeading::UnitOf(value);
    if (unit == EUnit::Metres || unit == EUnit::Feet) return unit;
    // A datum or a name of the foot in brackets after the unit ("metres (MSL)", "Feet (International)"):
    // words alone, no number, no length nor survey feet, which would change the unit.
    if (const std::size_t open = value.find('('); open != std::string::npos && value.back() == ')') {
        const std::string inside = value.substr(open + 1, value.size() - open - 2);
        const std::string lowerInside = Lowered(inside);
        const bool words = std::all_of(inside.begin(), inside.end(), [](char c) {
            return std::isalpha(static_cast<unsigned char>(c)) || c == ' ' || c == '.' || c == '-';
        });
        if (words && !SaysALength({inside}) && lowerInside.find("us") == std::string::npos &&
            lowerInside.find("survey") == std::string::npos)
            if (const EUnit before = TImportHeading::UnitOf(value.substr(0, open));
                before == EUnit::Metres || before == EUnit::Feet)
                return before;
    }
    // US survey feet read as feet would be short, and in the Depth Unit
    // they would be read in a unit the file does not give.
    return ofDepths || SaysALength({value}) ? EUnit::Other : EUnit::None;
}

// The fields of a line as the heading search weighs them: each read by
// TImportHeading but for those too long to be a column's name.
std::vector<TImportHeading> SearchedHeadings(const std::vector<std::string>& fields)
{
    std::vector<TImportHeading> headings;
    headings.reserve(fields.size());
    for (const std::string& field : fields)
        headings.emplace_back(field.size() <= TImportColumns::MaxSearchedField ? field : std::string());
    return headings;
}

// The words of a field, lower case, split at what is no letter but for
// the dots of an abbreviation ("T.V.D." is "tvd", "+N/-S" is "n", "s").
std::vector<std::string> LetterWords(const std::string& field)
{
    std::vector<std::string> words(1);
    for (const char c : field) {
        if (std::isalpha(static_cast<unsigned char>(c)))
            words.back() += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        else if (c != '.' && !words.back().empty()) words.emplace_back();
    }
    if (words.back().empty()) words.pop_back();
    return words;
}

// The north a line says the azimuths are from ("North Reference: Grid",
// "North: Magnetic", "Azimuths referenced to grid north", "Azimuth datum:
// Grid", "Total Correction (Mag to Grid)"): Grid or Magnetic, Mixed where it
// names both, None where it names neither or true north. A north is said by
// its name next to "north" ("grid north", "GN") or after a word that keys
// the azimuths' north ("Reference: Grid", "Bearings: Magnetic"), not by the
// words anywhere on the line ("Location: North Sea, Grid: ED50"); where a
// north is named after "to", the azimuths were turned to it ("converted from
// grid north to true north").
TImportHeading::ENorth SaidNorth(const std::string& text)
{
    using ENorth = TImportHeading::ENorth;
    enum class EName { None, Grid, Magnetic, True };
    const auto nameOf = [](const std::string& word) {
        if (word == "grid" || word == "gn") return EName::Grid;
        if (word == "mag" || word == "magnetic" || word == "mn") return EName::Magnetic;
        if (word == "true" || word == "tn") return EName::True;
        return EName::None;
    };
    const auto keys = [](const std::string& word) {
        static constexpr std::array<std::string_view, 14> Keys{
            "north", "ref",  "reference", "referenced", "referred", "datum",   "az",
            "azi",   "azim", "azimuth",   "azimuths",   "bearing",  "bearings", "azimuthal"};
        return std::find(Keys.begin(), Keys.end(), word) != Keys.end();
    };
    // The line's clauses, apart at ";", a bracket, or a full stop after a word
    // ("... Grid North. Convergence 1.5 deg"; not "Ref. Grid", "G.N."): a
    // clause that names a convergence, a declination or a variation is about
    // that angle, and says no north of the azimuths' ("Grid North
    // Convergence: 1.5"), the others still do ("Azimuth Ref: Grid;
    // Convergence: -0.8").
    std::vector<std::string> clauses(1);
    // The letters the clause ends with, counted as it grows: a line may be megabytes.
    std::size_t letters = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        const bool fullStop = c == '.' && letters >= 4 && at + 1 < text.size() && text[at + 1] == ' ';
        if (c == ';' || c == '(' || c == ')' || c == '[' || c == ']' || fullStop) {
            clauses.emplace_back();
            letters = 0;
            continue;
        }
        clauses.back() += c;
        letters = std::isalpha(static_cast<unsigned char>(c)) ? letters + 1 : 0;
    }
    bool grid = false, magnetic = false;
    EName turnedTo = EName::None;
    for (const std::string& clause : clauses) {
        const std::vector<std::string> words = LetterWords(clause);
        bool clauseGrid = false, clauseMagnetic = false, afterKey = false, angle = false;
        EName clauseTurnedTo = EName::None;
        for (std::size_t at = 0; at < words.size(); ++at) {
            const std::string& word = words[at];
            angle = angle || word == "convergence" || word == "declination" || word == "variation";
            const EName name = nameOf(word);
            if (name == EName::None) {
                afterKey = keys(word) || (afterKey && word == "north");
                continue;
            }
            const bool beforeNorth = at + 1 < words.size() && words[at + 1] == "north";
            const bool afterTo = at > 0 && words[at - 1] == "to";
            // "Mag to Grid": the name after "to" is the azimuths' north, the one before it where they came from.
            const bool toFollows = at + 1 < words.size() && words[at + 1] == "to";
            if (!beforeNorth && !afterKey && !afterTo && !toFollows) continue;
            if (afterTo) clauseTurnedTo = name;
            clauseGrid = clauseGrid || name == EName::Grid;
            clauseMagnetic = clauseMagnetic || name == EName::Magnetic;
            afterKey = true;
        }
        if (angle) continue;
        grid = grid || clauseGrid;
        magnetic = magnetic || clauseMagnetic;
        if (clauseTurnedTo != EName::None) turnedTo = clauseTurnedTo;
    }
    if (turnedTo != EName::None)
        return turnedTo == EName::Grid ? ENorth::Grid : turnedTo == EName::Magnetic ? ENorth::Magnetic : ENorth::None;
    return grid && magnetic ? ENorth::Mixed : grid ? ENorth::Grid : magnetic ? ENorth::Magnetic : ENorth::None;
}

// The north a line of fields says, read whole (its quote is cut, and what
// is cut may turn the north: "... from grid north to true north"). Only a
// line that holds a "g" or an "m" may name grid or magnetic north: a line of
// kilobytes of other words is not split into words for it.
TImportHeading::ENorth LineNorth(const std::vector<std::string>& fields)
{
    static constexpr std::string_view Letters = "gGmM";
    const bool mayName = std::any_of(fields.begin(), fields.end(), [](const std::string& field) {
        return !IsAscii(field) || std::any_of(Letters.begin(), Letters.end(), [&field](char letter) {
                   return std::memchr(field.data(), letter, field.size()) != nullptr;
               });
    });
    if (!mayName) return TImportHeading::ENorth::None;
    std::string text;
    for (const std::string& field : fields) text += (text.empty() ? "" : ",") + field;
    return SaidNorth(text);
}

// Whether a whole heading cell names the stations' numbers ("Stn", "Station
// No.", "Survey #", "#"): small counts that read as depths or angles.
bool IsStationNumberHeading(const std::string& field)
{
    std::string words;
    for (const char c : field) {
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '#')
            words += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        else if (c != '.' && !words.empty() && words.back() != ' ') words += ' ';
    }
    if (!words.empty() && words.back() == ' ') words.pop_back();
    static constexpr std::array<std::string_view, 18> Numbers{
        "#",          "no",        "nr",        "stn",           "stn #",      "stn no",
        "stn number", "station",   "station #", "station no",    "station nr", "station number",
        "survey #",   "survey no", "survey nr", "survey number", "svy #",      "svy no"};
    return std::find(Numbers.begin(), Numbers.end(), words) != Numbers.end();
}

// Whether a heading names a column of another kind than the three picked
// (vertical depths, north or east offsets, doglegs, tool faces,
// temperatures, the earth field's dip): never picked by position as one of
// them, where its values would be read as depths or angles of the hole.
bool NamesAnotherColumn(const TImportHeading& heading)
{
    if (heading.Tvd() || (heading.Magnetic() && !heading.Azimuths())) return true;
    // A field of kilobytes is no column's name.
    if (heading.Column() != TImportHeading::EColumn::None || heading.Dip() || heading.Md() || heading.Plunge() ||
        heading.Field().size() > TImportColumns::MaxSearchedField)
        return false;
    static const char* const Others[] = {
        "tvd",  "tvdss",       "north", "northing", "northings", "ns",       "south",   "east",  "easting", "eastings",
        "ew",   "west",        "dls",   "dogleg",   "doglegs",   "toolface", "tf",      "gtf",   "mtf",     "htf",
        "temp", "temperature", "mdip",  "magdip",   "vs",        "vsec",     "closure", "gamma", "gtotal",  "btotal"};
    const std::string readable = TImportHeading::Readable(heading.Field());
    if (IsStationNumberHeading(readable)) return true;
    const std::vector<std::string> words = LetterWords(readable);
    if (words.empty()) return false;
    const auto is = [&words](std::size_t n, std::string_view word) { return n < words.size() && words[n] == word; };
    if (std::any_of(std::begin(Others), std::end(Others), [&](const char* other) { return is(0, other); })) return true;
    // "N/S", "+E/-W", "Dog Leg Severity", "Tool Face", "Vert. Depth", "Mag Dip", "Magnetic Dip", "T (degC)".
    return (is(0, "n") && is(1, "s")) || (is(0, "e") && is(1, "w")) || (is(0, "dog") && is(1, "leg")) ||
           (is(0, "tool") && is(1, "face")) || (is(0, "vert") && is(1, "depth")) ||
           ((is(0, "mag") || is(0, "magnetic")) && is(1, "dip")) ||
           (is(0, "t") && (is(1, "degc") || is(1, "degf") || is(1, "c") || is(1, "f")));
}

// The picks a heading gives: the columns it names, the others the first
// free ones in column order, the depth first one that says it holds
// measured depths. A column whose heading names another kind is free only
// where no other is, one that names azimuths only for the azimuth.
TImportColumns::TPicks PicksOf(const std::vector<TImportHeading>& headings)
{
    TImportColumns::TPicks picks{-1, -1, -1};
    const std::vector<int> named = TImportHeading::NamedColumns(headings);
    std::copy(named.begin(), named.end(), picks.begin());
    // "Depth TVD (ft),Depth MD (ft)": the measured depths, though no name says depth.
    for (std::size_t column = 0; column < headings.size() && picks[0] < 0; ++column)
        if (headings[column].Md() && std::find(picks.begin(), picks.end(), int(column)) == picks.end())
            picks[0] = static_cast<int>(column);
    const auto free = [&picks](int column) { return std::find(picks.begin(), picks.end(), column) == picks.end(); };
    // A listing has a few dozen columns at most: a heading of millions of
    // fields is not read word by word for names of other columns.
    const std::size_t scanned = std::min<std::size_t>(headings.size(), 64);
    std::vector<int> candidates;
    for (std::size_t column = 0; column < scanned; ++column)
        if (!NamesAnotherColumn(headings[column])) candidates.push_back(static_cast<int>(column));
    for (int column = static_cast<int>(headings.size()); column < 3; ++column) candidates.push_back(column);
    for (std::size_t column = 0; column < scanned; ++column)
        if (NamesAnotherColumn(headings[column])) candidates.push_back(static_cast<int>(column));
    for (std::size_t kind = 0; kind < picks.size(); ++kind)
        for (const int column : candidates) {
            if (picks[kind] >= 0) break;
            const auto at = static_cast<std::size_t>(column);
            if (free(column) && (kind == 2 || at >= headings.size() || !headings[at].Azimuths())) picks[kind] = column;
        }
    // Else the first of the columns 0, 1, 2 no other kind took: three picks always find one there.
    for (int& pick : picks)
        for (int column = 0; pick < 0; ++column)
            if (free(column)) pick = column;
    return picks;
}

// Whether a line says a unit of length, or a system of them, as a word of
// its own ("UNITS: FEET", "Units: metric") or after a number ("deg/100ft").
bool SaysALength(const std::vector<std::string>& fields)
{
    // Lengths no depth is read in too: "Depth units: km" gives the depths no unit of this program's.
    // The bare "in" is left out: titles say "Depth in ft".
    static constexpr std::array<std::string_view, 31> Lengths{
        "m",     "metre",     "metres",     "meter",     "meters",     "mtr",      "mtrs",  "ft",
        "feet",  "foot",      "usft",       "ftus",      "metric",     "imperial", "km",    "kms",
        "kft",   "kilometre", "kilometres", "kilometer", "kilometers", "yd",       "yds",   "yard",
        "yards", "fathom",    "fathoms",    "cm",        "mm",         "inch",     "inches"};
    // Every name holds one of these letters: a line of megabytes of other
    // words is passed over by a few quick searches rather than read word by
    // word. A byte beyond ASCII may be lowered to one by the locale.
    static constexpr std::string_view Marks = "mfyiMFYI";
    static_assert(std::all_of(Lengths.begin(), Lengths.end(),
                              [](std::string_view name) { return name.find_first_of(Marks) != std::string_view::npos; }));
    const auto mayName = [](const std::string& field) {
        return !IsAscii(field) || std::any_of(Marks.begin(), Marks.end(), [&field](char mark) {
                   return std::memchr(field.data(), mark, field.size()) != nullptr;
               });
    };
    // What the locale says of a byte is asked once for each byte value; a
    // word is compared with the names only where its length, first and last
    // letters (all of a to z) are those of one, as bits small enough to stay
    // in the nearest cache.
    constexpr std::size_t Longest = 10, Letters = 26;
    std::array<unsigned char, 256> lowered{};
    for (int c = 0; c < 256; ++c)
        if (std::isalnum(c)) lowered[static_cast<std::size_t>(c)] = static_cast<unsigned char>(std::tolower(c));
    using TShapes = std::array<std::uint64_t, ((Longest + 1) * Letters * Letters + 63) / 64>;
    const auto shapeBit = [](std::size_t length, unsigned char first, unsigned char last) {
        return (length * Letters + static_cast<std::size_t>(first - 'a')) * Letters +
               static_cast<std::size_t>(last - 'a');
    };
    static const TShapes shapes = [&shapeBit] {
        TShapes known{};
        for (const std::string_view name : Lengths) {
            const std::size_t bit = shapeBit(name.size(), static_cast<unsigned char>(name.front()),
                                             static_cast<unsigned char>(name.back()));
            known[bit / 64] |= std::uint64_t{1} << (bit % 64);
        }
        return known;
    }();
    const auto isLetter = [](unsigned char c) { return c >= 'a' && c <= 'z'; };
    for (const std::string& field : fields) {
        if (!mayName(field)) continue;
        const auto* text = reinterpret_cast<const unsigned char*>(field.data());
        const std::size_t size = field.size();
        for (std::size_t at = 0; at < size;) {
            while (at < size && lowered[text[at]] == 0) ++at;
            std::size_t start = at;
            while (at < size && lowered[text[at]] != 0) ++at;
            // Digits before the letters are a number's ("100ft").
            while (start < at && lowered[text[start]] >= '0' && lowered[text[start]] <= '9') ++start;
            const std::size_t length = at - start;
            if (length == 0 || length > Longest) continue;
            const unsigned char first = lowered[text[start]], last = lowered[text[at - 1]];
            if (!isLetter(first) || !isLetter(last)) continue;
            const std::size_t bit = shapeBit(length, first, last);
            if ((shapes[bit / 64] >> (bit % 64) & 1) == 0) continue;
            std::array<char, Longest> word{};
            for (std::size_t k = 0; k < length; ++k) word[k] = static_cast<char>(lowered[text[start + k]]);
            if (std::find(Lengths.begin(), Lengths.end(), std::string_view(word.data(), length)) != Lengths.end())
                return true;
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
    // Only the start is quoted: ASCII there reads the same either way, and a
    // field of kilobytes is not weighed whole for it.
    for (std::size_t n = 0; n < count && text.size() <= TImportColumns::QuotedLength; ++n) {
        const std::string start = fields[n].substr(0, TImportColumns::QuotedLength + 1);
        text += (n == 0 ? "" : ",") + (IsAscii(start) || IsUtf8(fields[n]) ? start : FromWindows1252(start));
    }
    return text;
}

bool UnitFitsKind(EColumnUnit unit, std::size_t kind)
{
    if (unit == EColumnUnit::None) return true;
    return kind == 0 ? unit == EColumnUnit::Metres || unit == EColumnUnit::Feet : unit == EColumnUnit::Degrees;
}

const char* UnitsAllowed(std::size_t kind) { return kind == 0 ? "only m and ft." : "only degrees."; }

// The fields of lines the caller holds all of.
struct TGivenRows {
    const std::vector<std::vector<std::string>>* rows;
    std::vector<std::string> operator()(std::size_t line) const { return (*rows)[line]; }
};

// The lines read above the first station: the caller's own where it holds
// them all, else copies (megabytes of titles are not copied again).
class TReadRows {
public:
    explicit TReadRows(const TImportColumns::TRowOf& rowOf) : rowOf_(rowOf)
    {
        if (const TGivenRows* given = rowOf.target<TGivenRows>()) given_ = given->rows;
    }
    void Read(std::size_t line)
    {
        if (given_) ++count_;
        else held_.push_back(rowOf_(line));
    }
    std::size_t size() const { return given_ ? count_ : held_.size(); }
    const std::vector<std::string>& operator[](std::size_t line) const
    {
        return given_ ? (*given_)[line] : held_[line];
    }
    const std::vector<std::string>& back() const { return (*this)[size() - 1]; }

private:
    const TImportColumns::TRowOf& rowOf_;
    const std::vector<std::vector<std::string>>* given_ = nullptr;
    std::size_t count_ = 0;
    std::vector<std::vector<std::string>> held_;
};

}  // namespace

TImportColumns::TImportColumns(const std::vector<std::vector<std::string>>& rows)
        : TImportColumns(rows.size(), TGivenRows{&rows})
{
}

TImportColumns::TImportColumns(std::size_t count, const TRowOf& rowOf)
{
    // Above the first station: the heading is the last line that names a
    // column, else the first of the lines of words with the most fields that
    // is no units row, rule or comment: a title or a key above a heading of
    // names this program does not know is no heading. The lines are read
    // once each, up to the first station.
    TReadRows rows(rowOf);
    std::vector<bool> names;
    TPicks picks{0, 1, 2};
    bool named = false;
    int headingLine = -1;
    std::size_t headingFields = 0;
    // A row of numbers that numbers the columns if a heading follows, else is the first station.
    int numbers = -1;
    std::size_t stations = std::min(count, MaxHeadingLines);
    for (std::size_t line = 0; line < stations; ++line) {
        rows.Read(line);
        const std::vector<std::string>& fields = rows.back();
        names.push_back(false);
        if (IsBlankRow(fields) || IsRuleRow(fields)) continue;
        const bool station = IsStationRow(fields, picks);
        std::vector<TImportHeading> headings;
        if (!station) {
            headings = SearchedHeadings(fields);
            names.back() = NamesAColumn(headings);
        }
        // A comment may stand between the columns' numbers and their heading.
        if (numbers >= 0 && !names.back() && IsCommentRow(fields)) continue;
        if (numbers >= 0) {
            // Words under the columns' numbers head them, whether or not they name a column this program knows.
            const bool words = !names.back() && !station && IsHeadingWords(fields);
            if (!names.back() && !words) {
                stations = static_cast<std::size_t>(numbers);
                break;
            }
            numbers = -1;
            if (words && !named && !IsUnitsRow(fields)) {
                headingLine = static_cast<int>(line);
                headingFields = Filled(fields).size();
                picks = PicksOf(headings);
                continue;
            }
        }
        if (station) {
            if (IsColumnNumbers(fields)) {
                numbers = static_cast<int>(line);
                continue;
            }
            stations = line;
            break;
        }
        const auto filled = static_cast<std::size_t>(
            std::count_if(fields.begin(), fields.end(), [](const std::string& field) { return !IsBlankField(field); }));
        // A key and its value ("North Reference: Grid") is no heading: its words, read as a column's, would
        // push the picks by position off the columns they fall on.
        if (names.back() || (!named && filled > headingFields && !IsUnitsRow(fields) && !IsCommentRow(fields) &&
                             !IsColumnNumbers(fields) && !IsMarkedKey(fields))) {
            named = names.back();
            headingLine = static_cast<int>(line);
            headingFields = filled;
            picks = PicksOf(headings);
        }
    }
    if (numbers >= 0) stations = static_cast<std::size_t>(numbers);
    stations = std::min(stations, rows.size());
    stationsLine_ = stations;
    // The heading found is read whole, its long fields too.
    std::vector<TImportHeading> heading;
    if (headingLine >= 0) {
        const std::vector<std::string>& fields = rows[static_cast<std::size_t>(headingLine)];
        for (const std::string& field : fields) heading.emplace_back(field);
        picks = PicksOf(heading);
    }
    // A key of units with its value ("Units,m") is no row of each column's unit.
    const auto isUnitsRow = [&](std::size_t line) {
        return !names[line] && IsUnitsRow(rows[line]) && KeyLengthUnit(rows[line]) == EUnit::None;
    };
    // Blank lines, rules, comments, titles and keys stand between the heading and its units row.
    const auto isBetween = [&](std::size_t line) {
        const std::vector<std::string>& fields = rows[line];
        std::string key, value;
        return IsBlankRow(fields) || IsRuleRow(fields) ||
               (!names[line] && (IsCommentRow(fields) || std::count_if(fields.begin(), fields.end(), [](const std::string& field) {
                                                              return !IsBlankField(field);
                                                          }) == 1 ||
                                 KeyAndValue(fields, key, value)));
    };
    if (headingLine >= 0) {
        const std::size_t at = static_cast<std::size_t>(headingLine);
        // The units row right under the heading ("m,deg,deg" under "MD,INC,AZI"), else right above it.
        for (std::size_t line = at + 1; line < stations && unitsLine_ < 0; ++line) {
            if (isUnitsRow(line)) unitsLine_ = static_cast<int>(line);
            if (!isBetween(line)) break;
        }
        for (std::size_t line = at; line-- > 0 && unitsLine_ < 0;) {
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
    // Titles above the heading, and rules, comments and keys above the stations, are no station; a key
    // ("Units: ft", "North: Magnetic") is read for what it says wherever it stands above them.
    bool keyConflict = false;
    for (std::size_t line = 0; line < stations; ++line) {
        const int number = static_cast<int>(line);
        const std::vector<std::string>& fields = rows[line];
        if (number == headingLine_ || number == unitsLine_ || IsBlankRow(fields)) continue;
        const bool drawn = IsRuleRow(fields), comment = !names[line] && IsCommentRow(fields);
        const bool aboveUnits = number > headingLine_ && number < unitsLine_;
        if (number >= headingLine_ && !drawn && !comment && !aboveUnits && (names[line] || !IsMarkedKey(fields)))
            continue;
        passed_.push_back(number);
        if (passedLength_ < 0 && SaysALength(fields)) {
            passedLength_ = number;
            passedLengthText_ = LineText(fields);
        }
        if (northLine_ < 0)
            if (const TImportHeading::ENorth north = LineNorth(fields); north != TImportHeading::ENorth::None)
                northLine_ = number, northSaid_ = north, northText_ = LineText(fields);
        std::string said;
        if (const EUnit unit = KeyLengthUnit(fields, &said); unit != EUnit::None) {
            keyConflict = keyConflict || (keyUnitLine_ >= 0 && unit != keyUnit_);
            // A unit that cannot be read outweighs the others: refused, never read in one of them.
            if (keyUnitLine_ < 0 || (unit == EUnit::Other && keyUnit_ != EUnit::Other))
                keyUnit_ = unit, keyUnitLine_ = number, keyUnitText_ = said;
        }
        // The kinds a line above the stations may be; a line of none is named.
        // A title of kilobytes is no unit's name, and is not read as one.
        std::string key, value;
        const std::vector<std::string_view> filled = FilledViews(fields);
        if (drawn || comment || IsColumnNumbers(fields) || KeyAndValue(fields, key, value) || names[line] ||
            (filled.size() == 1 && (filled[0].size() > MaxSearchedField || !IsUnitsRow(fields)))) {
            // Said passed over; a line of no kind is said once, as none.
            known_.push_back(number);
            if (passedTexts_.size() < QuotedPassed) passedTexts_.push_back(LineText(fields));
            continue;
        }
        unknown_.push_back(number);
        if (unknownTexts_.size() < QuotedPassed) unknownTexts_.push_back(LineText(fields));
    }
    // Two keys that say different units say none.
    if (keyConflict && keyUnit_ != EUnit::Other) keyUnit_ = EUnit::None, keyUnitLine_ = -1;
    // Under the first station a line that names the columns or gives units
    // again heads rows that may be in other units ("MD (m)" half way down a
    // file headed "MD (ft)"): the reading stops there.
    // Lengths in other columns of the rows read are noted on the way.
    if (stations < rows.size()) NoteValueUnits(rows[stations], stations);
    for (std::size_t line = stations + 1; line < count && stations < rows.size(); ++line) {
        const std::vector<std::string> fields = rowOf(line);
        if (!IsWordsRow(fields) || IsRuleRow(fields) || IsStationRow(fields, picks_)) {
            NoteValueUnits(fields, line);
            continue;
        }
        // A footer may say the azimuths' north too ("North Reference: Grid" under the stations).
        if (northLine_ < 0)
            if (const TImportHeading::ENorth north = LineNorth(fields); north != TImportHeading::ENorth::None)
                northLine_ = static_cast<int>(line), northSaid_ = north, northText_ = LineText(fields);
        const bool units = IsUnitsRow(fields) || KeyLengthUnit(fields) != EUnit::None;
        const bool names = !units && NamesAColumn(SearchedHeadings(fields));
        if (!units && !names && !IsHeadingWords(fields)) {
            NoteValueUnits(fields, line);
            continue;
        }
        stopLine_ = static_cast<int>(line);
        // A line of words only ("Gyro survey,run 2,continuous") may head other columns or be none.
        stopWhat_ = units   ? "gives units again under the first station"
                    : names ? "names the columns again under the first station"
                            : "holds only words under the first station and may head the columns again";
        stopText_ = LineText(fields);
        break;
    }
}

void TImportColumns::NoteValueUnits(const std::vector<std::string>& fields, std::size_t line)
{
    const auto textOf = [&fields](std::size_t column) { return std::string(WithoutBlanks(fields[column])); };
    // Under a column noted, the first value in the other unit.
    for (TValueUnit& value : valueUnits_) {
        const auto column = static_cast<std::size_t>(value.column);
        if (value.otherLine >= 0 || column >= fields.size()) continue;
        if (const EUnit unit = ValueLengthUnit(fields[column]); unit != EUnit::None && unit != value.unit)
            value.otherLine = static_cast<int>(line), value.otherText = textOf(column);
    }
    constexpr std::size_t Kept = 2;
    for (std::size_t column = 0; column < fields.size() && valueUnits_.size() < Kept; ++column) {
        const int number = static_cast<int>(column);
        if (std::any_of(valueUnits_.begin(), valueUnits_.end(),
                        [number](const TValueUnit& value) { return value.column == number; }))
            continue;
        if (const EUnit unit = ValueLengthUnit(fields[column]); unit != EUnit::None)
            valueUnits_.push_back({number, static_cast<int>(line), unit, textOf(column), -1, {}});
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

namespace {

enum class ESeparator { Tab, Semicolon, Spaces, Space };

bool IsRowBlank(char c) { return c == ' ' || c == '\t'; }

// Whether the separator splits the line at `at`: for spaces, two blanks
// or more (a table aligned by spaces, whose names may hold one).
bool SplitsAt(std::string_view line, std::size_t at, ESeparator separator)
{
    switch (separator) {
        case ESeparator::Tab: return line[at] == '\t';
        case ESeparator::Semicolon: return line[at] == ';';
        case ESeparator::Spaces: return IsRowBlank(line[at]) && at + 1 < line.size() && IsRowBlank(line[at + 1]);
        case ESeparator::Space: return IsRowBlank(line[at]);
    }
    return false;
}

// The fields of a line split by the separator that hold something.
std::size_t SeparatedCount(std::string_view line, ESeparator separator)
{
    std::size_t count = 0;
    for (std::size_t at = 0; at < line.size();) {
        std::size_t end = at;
        while (end < line.size() && !SplitsAt(line, end, separator)) ++end;
        if (std::any_of(line.begin() + static_cast<std::ptrdiff_t>(at), line.begin() + static_cast<std::ptrdiff_t>(end),
                        [](char c) { return !IsRowBlank(c); }))
            ++count;
        at = end + 1;
    }
    return count;
}

// Whether the line holds two runs of two blanks or more. Eight bytes a
// step: most lines of kilobytes hold single blanks only.
bool TwoRunsOfBlanks(std::string_view line)
{
    std::size_t at = 0, run = 0, runs = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // 0x80 in each byte of the word that is zero.
        const auto zeroBytes = [](std::uint64_t word) {
            constexpr std::uint64_t Low = 0x7F7F7F7F7F7F7F7FU;
            return ~(((word & Low) + Low) | word | Low);
        };
        std::uint64_t lastBlanks = 0, lastPairs = 0;
        for (std::uint64_t word; at + sizeof word <= line.size(); at += sizeof word) {
            std::memcpy(&word, line.data() + at, sizeof word);
            const std::uint64_t blanks = zeroBytes(word ^ 0x2020202020202020U) | zeroBytes(word ^ 0x0909090909090909U);
            // A byte that is a blank after a blank ends a pair; a pair after
            // none starts a run.
            const std::uint64_t pairs = blanks & (blanks << 8 | lastBlanks >> 56);
            // Whether one run starts or more is all that counts (no bit count: not every processor has one).
            if (const std::uint64_t starts = pairs & ~(pairs << 8 | lastPairs >> 56); starts != 0) {
                runs += (starts & (starts - 1)) != 0 ? 2 : 1;
                if (runs >= 2) return true;
            }
            lastBlanks = blanks, lastPairs = pairs;
        }
        // The bytes left go on from where the last word ended.
        run = lastPairs >> 63 ? 2 : lastBlanks >> 63 ? 1 : 0;
    }
    for (; at < line.size(); ++at) {
        if (!IsRowBlank(line[at])) run = 0;
        else if (++run == 2 && ++runs == 2) return true;
    }
    return false;
}

// Whether the line holds the separator twice at least, as three fields need.
// Lines of kilobytes come here: each is read no further than its second.
bool MaySplitInThree(std::string_view line, ESeparator separator)
{
    const auto twice = [line](char c) {
        const std::size_t first = line.find(c);
        return first != std::string_view::npos && line.find(c, first + 1) != std::string_view::npos;
    };
    switch (separator) {
        case ESeparator::Tab: return twice('\t');
        case ESeparator::Semicolon: return twice(';');
        case ESeparator::Spaces: return TwoRunsOfBlanks(line);
        case ESeparator::Space: return true;
    }
    return true;
}

bool HoldsSeparator(const std::string& field, ESeparator separator)
{
    const auto first = std::find_if_not(field.begin(), field.end(), IsRowBlank);
    const auto last = std::find_if_not(field.rbegin(), field.rend(), IsRowBlank).base();
    if (first >= last) return false;
    const std::string_view text(&*first, static_cast<std::size_t>(last - first));
    switch (separator) {
        case ESeparator::Tab: return text.find('\t') != std::string_view::npos;
        case ESeparator::Semicolon: return text.find(';') != std::string_view::npos;
        case ESeparator::Spaces:
            return text.find("  ") != std::string_view::npos || text.find('\t') != std::string_view::npos;
        case ESeparator::Space: return std::any_of(text.begin(), text.end(), IsRowBlank);
    }
    return false;
}

// A line of three numbers or more separated by single blanks.
bool SeparatesNumbers(std::string_view line)
{
    std::size_t numbers = 0;
    for (std::size_t at = 0; at < line.size();) {
        const std::size_t end = std::min(line.find_first_of(" \t", at), line.size());
        if (end > at) {
            if (!IsNumberField(line.substr(at, end - at))) return false;
            ++numbers;
        }
        at = end + 1;
    }
    return numbers >= 3;
}

}  // namespace

std::string TImportColumns::OtherSeparator(const std::vector<std::string>& lines,
                                           const std::vector<std::vector<std::string>>& rows, std::size_t& line)
{
    constexpr std::array<ESeparator, 4> Separators{ESeparator::Tab, ESeparator::Semicolon, ESeparator::Spaces,
                                                   ESeparator::Space};
    const std::size_t count = std::min(lines.size(), rows.size());
    const auto skipped = [&rows](std::size_t at) { return IsBlankRow(rows[at]) || IsCommentRow(rows[at]); };
    const auto nextRow = [&](std::size_t at) {
        while (++at < count && skipped(at)) {}
        return at;
    };
    // Three comma-separated fields free of the separator: columns commas separate.
    const auto commaColumns = [&rows](std::size_t at, ESeparator separator) {
        return std::count_if(rows[at].begin(), rows[at].end(),
                             [separator](const std::string& field) { return !HoldsSeparator(field, separator); }) >= 3;
    };
    // Two numbers among a line's comma fields: a station, not a title or a signature of words ("Checked by,JS").
    const auto commaStation = [&rows](std::size_t at) {
        return std::count_if(rows[at].begin(), rows[at].end(), [](const std::string& field) {
                   return !IsBlankField(field) && IsNumberField(field);
               }) >= 2;
    };
    const std::size_t searched = std::min(count, MaxHeadingLines);
    for (std::size_t at = count > 0 && skipped(0) ? nextRow(0) : 0; at < searched;) {
        const std::size_t next = nextRow(at);
        if (next >= count) break;
        for (const ESeparator separator : Separators) {
            // The cheap looks first: a title of kilobytes is walked whole only where it may be a table's line.
            if (!MaySplitInThree(lines[at], separator)) continue;
            // Blanks inside three comma fields or more are read as commas separating them.
            const bool blanks = separator == ESeparator::Spaces || separator == ESeparator::Space;
            if (blanks ? rows[at].size() >= 3 : commaColumns(at, separator)) continue;
            // A single blank separates only numbers: titles of words hold blanks.
            if (separator == ESeparator::Space && !SeparatesNumbers(lines[next])) continue;
            const std::size_t fields = SeparatedCount(lines[at], separator);
            if (fields < 3 || SeparatedCount(lines[next], separator) != fields) continue;
            // The columns below are read as commas separate them where they can be.
            for (std::size_t below = next; below < count; below = nextRow(below))
                if (commaColumns(below, separator) && commaStation(below)) return {};
            line = at;
            return separator == ESeparator::Tab ? "tabs" : separator == ESeparator::Semicolon ? "semicolons" : "spaces";
        }
        // A heading and a station, or two stations, separated by commas: so is the file.
        if (rows[at].size() >= 3 && rows[next].size() >= 3 && commaStation(next)) break;
        at = next;
    }
    return {};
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

TImportColumns::EUnit TImportColumns::GivenUnit(int column) const
{
    const TImportHeading* heading = HeadingOf(column);
    if (heading && heading->Unit() != EUnit::None) return heading->Unit();
    const EUnit row = RowUnitOf(column);
    return row != EUnit::None ? row : keyUnit_;
}

TImportColumns::EUnit TImportColumns::DepthUnit(int column) const
{
    const EUnit unit = GivenUnit(column);
    return unit == EUnit::Metres || unit == EUnit::Feet ? unit : EUnit::None;
}

std::string TImportColumns::UnitSource(int column) const
{
    const TImportHeading* heading = HeadingOf(column);
    // A units row alone above the stations is the "heading" too, and named by its line.
    if (heading && heading->Unit() != EUnit::None && headingLine_ != unitsLine_) return "the heading";
    if (RowUnitOf(column) != EUnit::None) return "line " + std::to_string(unitsLine_ + 1);
    return keyUnitLine_ >= 0 && !(heading && heading->Unit() != EUnit::None)
               ? "line " + std::to_string(keyUnitLine_ + 1)
               : std::string();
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
    text += RivalsText(picks);
    // What the headings hold besides, that the reading passes over.
    for (std::size_t kind = 0; kind < picks.size(); ++kind) {
        if (kind == 0 && depth == EUnit::None) continue;
        std::string doubt = HeadingDoubt(picks[kind]);
        // Picked by position under words this program cannot read, which may say what the column holds
        // ("Profundidad - US ft", "Plungedegrees").
        const TImportHeading* heading = HeadingOf(picks[kind]);
        if (doubt.empty() && heading && headingLine_ != unitsLine_ &&
            heading->Column() == TImportHeading::EColumn::None && !heading->Dip() && !heading->Md() &&
            !(kind == 2 && heading->Azimuths()) && !IsBlankField(heading->Field()) &&
            heading->Field().size() <= MaxSearchedField)
            doubt = "the heading " + Quoted(TImportHeading::Readable(heading->Field())) +
                    (heading->Azimuths() ? std::string(" names azimuths")
                                         : std::string(" names no ") + ColumnKindNames[kind] + " this program reads");
        if (const std::string north = kind == 2 ? NorthLineDoubt() : std::string(); !north.empty())
            doubt += (doubt.empty() ? "" : "; ") + north;
        if (!doubt.empty())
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
    const std::string vertical = heading->Tvd() ? "the heading " + quotedHeading + " names vertical depths"
                                 : !heading->Magnetic() && NamesAnotherColumn(*heading)
                                     ? "the heading " + quotedHeading + " names a column of another kind"
                                     : "";
    if (heading->Doubts().empty()) return vertical;
    std::string unknown, magnetic;
    std::size_t unknownCount = 0;
    for (const TImportHeading::TDoubt& doubt : heading->Doubts()) {
        if (doubt.why == TImportHeading::EDoubt::Magnetic) {
            magnetic = Quoted(doubt.word) + " in the heading " + quotedHeading +
                       (heading->Azimuths() ? " says magnetic north, and no declination is applied"
                                            : " says the earth field's angle, which is no hole's");
            continue;
        }
        if (doubt.why == TImportHeading::EDoubt::Grid) {
            magnetic = Quoted(doubt.word) + " in the heading " + quotedHeading +
                       " says grid north, and no grid convergence is applied";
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

std::string TImportColumns::RivalsText(const TPicks& picks) const
{
    if (headingLine_ == unitsLine_) return {};
    std::string text;
    for (std::size_t kind = 0; kind < picks.size(); ++kind) {
        const TImportHeading* picked = HeadingOf(picks[kind]);
        const std::vector<int> named = TImportHeading::Rivals(headings_, kind, -1);
        if (!picked || named.size() < 2 || std::find(named.begin(), named.end(), picks[kind]) == named.end()) continue;
        const auto quoted = [this](int column) {
            return std::to_string(column + 1) + " " + Quoted(TImportHeading::Readable(HeadingOf(column)->Field()));
        };
        std::string others;
        std::size_t count = 0;
        bool otherNorth = false, trueNorth = false;
        for (const int column : named) {
            if (column == picks[kind]) continue;
            otherNorth = otherNorth || HeadingOf(column)->OtherNorth();
            trueNorth = trueNorth || !HeadingOf(column)->OtherNorth();
            if (++count <= QuotedPassed) others += (others.empty() ? "" : ", ") + quoted(column);
        }
        if (count > QuotedPassed) others += " and " + std::to_string(count - QuotedPassed) + " more";
        // Picked by hand, a grid or magnetic azimuth is read as it stands.
        const std::string why =
            kind == 2 && otherNorth && !picked->OtherNorth() ? ", as the stations hold azimuths from true north"
            : kind == 2 && trueNorth && picked->OtherNorth() ? ", though the stations hold azimuths from true north"
            : named.front() == picks[kind]                   ? ", the first that names them"
                                                             : "";
        text += std::string("\r") + (count == 1 ? "Column " : "Columns ") + others +
                (count == 1 ? " names " : " name ") + ColumnKindNames[kind] + "s too; " + ColumnKindNames[kind] +
                "s are read from column " + quoted(picks[kind]) + why + ".";
    }
    return text;
}

std::string TImportColumns::NorthLineDoubt() const
{
    using ENorth = TImportHeading::ENorth;
    if (northLine_ < 0) return {};
    return "line " + std::to_string(northLine_ + 1) + " " + Quoted(northText_) +
           (northSaid_ == ENorth::Grid       ? " says grid north, and no grid convergence is applied"
            : northSaid_ == ENorth::Magnetic ? " says magnetic north, and no declination is applied"
                                             : " names grid and magnetic north, and neither grid convergence nor "
                                               "declination is applied");
}

bool TImportColumns::InDoubt(const TPicks& picks) const
{
    return !DepthDoubt(picks[0]).empty() || !RivalsText(picks).empty() || !NorthLineDoubt().empty() ||
           std::any_of(picks.begin(), picks.end(), [this](int column) { return !HeadingDoubt(column).empty(); });
}

std::string TImportColumns::ReadingTextWithDepthUnit(const TPicks& picks, bool metric, bool positiveDown,
                                                     const TImportDepthsWritten& written, bool bareConfirmed) const
{
    if (GivenUnit(picks[0]) != EUnit::None) return ReadingText(picks, positiveDown);
    const std::string doubt = DepthDoubt(picks[0]);
    const std::string unit = metric ? "metres" : "feet";
    const std::string byDepthUnit =
        ", as the Depth Unit says: " + (doubt.empty() ? "the file names no unit for them." : doubt + ".");
    // A unit this program cannot read ("3280.8'") was written all the same: the file names one.
    const std::string unread = written.other == 0 ? std::string()
                                                  : " " + Quoted(written.firstOther) +
                                                        " carries a unit this program cannot read, and is not taken.";
    if (written.metres + written.feet == 0 && written.other > 0)
        return "\rDepths are read in " + unit + ", as the Depth Unit says" +
               (bareConfirmed   ? " and as confirmed."
                : doubt.empty() ? "."
                                : ": " + doubt + ".") +
               unread + ReadingText(picks, positiveDown);
    // A unit written on each depth ("1000ft") is the one it is read in.
    if (written.metres + written.feet == 0)
        return "\rDepths are read in " + unit + byDepthUnit + ReadingText(picks, positiveDown);
    const std::string example = " (" + Quoted(written.first) + ")";
    if (written.bare == 0 && (written.metres == 0 || written.feet == 0))
        return std::string("\rDepths are read in ") + (written.metres > 0 ? "metres" : "feet") +
               ", as each depth says" + example + "." + unread + ReadingText(picks, positiveDown);
    if (written.bare == 0)
        return "\rDepths are read in the unit written on each" + example + "." + unread +
               ReadingText(picks, positiveDown);
    return "\rDepths are read in the unit written on each where one is" + example + "; " +
           std::to_string(written.bare) + (written.bare == 1 ? " depth carries" : " depths carry") + " none and " +
           (written.bare == 1 ? "is" : "are") + " read in " + unit +
           (bareConfirmed   ? ", as the Depth Unit says and as confirmed."
            : doubt.empty() ? ", as the Depth Unit says, though the others carry one."
                            : byDepthUnit) +
           unread + ReadingText(picks, positiveDown);
}

std::string TImportColumns::DepthDoubt(int column) const
{
    const TImportHeading* heading = HeadingOf(column);
    if (GivenUnit(column) != EUnit::None) return {};
    if (std::string doubt = HeadingDoubt(column); !doubt.empty()) return doubt;
    // Under words that name no depth, the whole heading is quoted: they may say the unit.
    if (heading && !heading->Unplaced().empty())
        return Quoted(heading->Unplaced()) + " in its heading" +
               (heading->Column() == TImportHeading::EColumn::None
                    ? " " + Quoted(TImportHeading::Readable(heading->Field()))
                    : std::string()) +
               " is no unit this program reads";
    // Picked by position under words this program cannot read, which may say the unit ("ProfundidadM");
    // a field too long for a name is none.
    if (heading && headingLine_ != unitsLine_ && heading->Column() == TImportHeading::EColumn::None && !heading->Md() &&
        !IsBlankField(heading->Field()) && heading->Field().size() <= MaxSearchedField)
        return "its heading " + Quoted(TImportHeading::Readable(heading->Field())) +
               " names no depth this program reads";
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
    // A column of units ("Unit": "ft"), or lengths with their unit in another column ("TVD": "999.8 ft").
    for (const TValueUnit& value : valueUnits_)
        if (value.column != column) {
            const auto at = static_cast<std::size_t>(value.column);
            const std::string under = at < headings_.size() && !IsBlankField(headings_[at].Field())
                                          ? Quoted(TImportHeading::Readable(headings_[at].Field()))
                                          : "column " + std::to_string(at + 1);
            return "line " + std::to_string(value.line + 1) + " gives " + Quoted(value.text) + " under " + under +
                   (value.otherLine < 0 ? ", which may say the depths' unit"
                                        : " and line " + std::to_string(value.otherLine + 1) + " gives " +
                                              Quoted(value.otherText) + ", which may say the depths' units");
        }
    if (passedLength_ >= 0)
        return "the depth column names no unit, though line " + std::to_string(passedLength_ + 1) +
               ", passed over, says " + Quoted(passedLengthText_);
    return {};
}

namespace {

// Line numbers from 0 as a message counts them, runs joined: "1–2, 5".
std::string LineNumbersText(const std::vector<int>& lines)
{
    std::string numbers;
    for (std::size_t n = 0; n < lines.size();) {
        std::size_t last = n;
        while (last + 1 < lines.size() && lines[last + 1] == lines[last] + 1) ++last;
        numbers += (numbers.empty() ? "" : ", ") + std::to_string(lines[n] + 1) +
                   (last > n ? "\u2013" + std::to_string(lines[last] + 1) : std::string());
        n = last + 1;
    }
    return numbers;
}

// The first texts of `count` lines quoted, and how many more there are.
std::string QuotedLines(const std::vector<std::string>& texts, std::size_t count)
{
    std::string quoted;
    for (const std::string& text : texts) quoted += (quoted.empty() ? "" : ", ") + TImportColumns::Quoted(text);
    if (count > texts.size()) quoted += " and " + std::to_string(count - texts.size()) + " more";
    return quoted;
}

}  // namespace

std::string TImportColumns::PassedText() const
{
    std::string text;
    if (!known_.empty())
        text += std::string("\r") + (known_.size() == 1 ? "Line " : "Lines ") + LineNumbersText(known_) +
                " passed over: " + QuotedLines(passedTexts_, known_.size()) + ".";
    // A key that says another unit than the heading or the units row gives the depths.
    const TImportHeading* heading = HeadingOf(picks_[0]);
    const EUnit given = heading && heading->Unit() != EUnit::None ? heading->Unit() : RowUnitOf(picks_[0]);
    if (keyUnitLine_ >= 0 && (given == EUnit::Metres || given == EUnit::Feet) && given != keyUnit_)
        text += "\rLine " + std::to_string(keyUnitLine_ + 1) + " says the depths are in " +
                (keyUnit_ == EUnit::Metres ? "metres"
                 : keyUnit_ == EUnit::Feet ? "feet"
                                           : Quoted(keyUnitText_)) +
                ", but " + UnitSource(picks_[0]) + " gives " + (given == EUnit::Metres ? "metres" : "feet") + ".";
    if (const std::string refusal = KeyRefusal(picks_[0]); !refusal.empty()) text += "\r" + refusal;
    if (!unknown_.empty())
        text += std::string("\r") + (unknown_.size() == 1 ? "Line " : "Lines ") + LineNumbersText(unknown_) +
                (unknown_.size() == 1 ? ", passed over, is" : ", passed over, are") +
                " none of a title, a comment, a rule, a key and its value " +
                "or the heading with its units: " + QuotedLines(unknownTexts_, unknown_.size()) + ".";
    if (stopLine_ >= 0)
        text += "\rLine " + std::to_string(stopLine_ + 1) + " " + stopWhat_ + ": " + Quoted(stopText_) +
                "; neither it nor any line under it is read, as they may be in another unit.";
    return text;
}

std::string TImportColumns::StopReason(std::size_t line) const
{
    if (stopLine_ < 0 || line < static_cast<std::size_t>(stopLine_)) return {};
    if (line > static_cast<std::size_t>(stopLine_))
        return "it is under line " + std::to_string(stopLine_ + 1) + ", which " + stopWhat_ + ".";
    return "it " + stopWhat_ + ", " + Quoted(stopText_) + ": it and the lines under it may be in another unit.";
}

std::vector<std::string> TImportColumns::UnnamedPicks(const TPicks& picks, const std::array<bool, 3>& kinds) const
{
    using EColumn = TImportHeading::EColumn;
    std::vector<std::string> unnamed;
    for (std::size_t kind = 0; kind < picks.size(); ++kind) {
        if (!kinds[kind]) continue;
        const TImportHeading* heading = HeadingOf(picks[kind]);
        if (!heading || headingLine_ == unitsLine_ || IsBlankField(heading->Field())) continue;
        const bool named =
            !heading->Tvd() && !NamesAnotherColumn(*heading) &&
            (kind == 0   ? heading->Column() == EColumn::Depth || heading->Md()
             : kind == 1 ? heading->Column() == EColumn::Inclination || heading->Dip() || heading->Plunge()
                         : heading->Column() == EColumn::Azimuth || heading->Azimuths());
        if (!named)
            unnamed.push_back("the heading " + Quoted(TImportHeading::Readable(heading->Field())) + " of the " +
                              ColumnKindNames[kind] + " column names no " + ColumnKindNames[kind]);
    }
    return unnamed;
}

std::string TImportColumns::KeyRefusal(int column) const
{
    const TImportHeading* heading = HeadingOf(column);
    if (keyUnit_ != EUnit::Other || (heading && heading->Unit() != EUnit::None) || RowUnitOf(column) != EUnit::None)
        return {};
    return "Line " + std::to_string(keyUnitLine_ + 1) + " gives the depths the unit " + Quoted(keyUnitText_) +
           ", which cannot be read: " + UnitsAllowed(0);
}

std::string TImportColumns::Refusal(const TPicks& picks) const
{
    if (std::string refusal = KeyRefusal(picks[0]); !refusal.empty()) return refusal;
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

std::string_view TImportColumns::WithoutBlanks(std::string_view text)
{
    // A no-break space (UTF-8 C2 A0) is a blank a spreadsheet writes between a number and its unit.
    const auto blankAt = [&text](std::size_t at) {
        if (text[at] == ' ' || text[at] == '\t') return std::size_t{1};
        return text.compare(at, 2, "\xC2\xA0") == 0 ? std::size_t{2} : std::size_t{0};
    };
    while (!text.empty())
        if (const std::size_t blank = blankAt(0)) text.remove_prefix(blank);
        else break;
    while (!text.empty()) {
        if (text.back() == ' ' || text.back() == '\t') text.remove_suffix(1);
        else if (text.size() >= 2 && text.substr(text.size() - 2) == "\xC2\xA0") text.remove_suffix(2);
        else break;
    }
    return text;
}

TImportColumns::EUnit TImportColumns::WrittenLengthUnit(std::string_view unit)
{
    unit = WithoutBlanks(unit);
    if (unit.empty()) return EUnit::None;
    constexpr std::size_t Longest = 6;
    if (unit.size() > Longest) return EUnit::Other;
    char lower[Longest] = {};
    for (std::size_t n = 0; n < unit.size(); ++n)
        lower[n] = static_cast<char>(std::tolower(static_cast<unsigned char>(unit[n])));
    const std::string_view word(lower, unit.size());
    for (const std::string_view metres : {"m", "metre", "metres", "meter", "meters"})
        if (word == metres) return EUnit::Metres;
    for (const std::string_view feet : {"ft", "feet", "foot"})
        if (word == feet) return EUnit::Feet;
    return EUnit::Other;
}

std::string TImportColumns::Quoted(const std::string& text)
{
    const std::string cut = ShortUtf8(text, QuotedLength);
    std::string quoted = "\"";
    const auto escape = [&quoted](const char* format, unsigned value) {
        char code[8];
        std::snprintf(code, sizeof code, format, value);
        quoted += code;
    };
    for (std::size_t at = 0; at < cut.size();) {
        const unsigned char lead = static_cast<unsigned char>(cut[at]);
        const std::size_t length = lead < 0x80                   ? 1
                                   : lead >= 0xC2 && lead < 0xE0 ? 2
                                   : lead >= 0xE0 && lead < 0xF0 ? 3
                                   : lead >= 0xF0 && lead < 0xF5 ? 4
                                                                 : 0;
        if (length == 0 || at + length > cut.size() || !IsUtf8(std::string_view(cut).substr(at, length))) {
            escape("\\x%02X", lead);
            ++at;
            continue;
        }
        std::uint32_t code = length == 1 ? lead : lead & (0xFF >> (length + 1));
        for (std::size_t n = 1; n < length; ++n) code = code << 6 | (static_cast<unsigned char>(cut[at + n]) & 0x3F);
        // Controls, and the marks that embed, override or isolate a direction or end a line.
        const bool hidden = code < 0x20 || (code >= 0x7F && code < 0xA0) || code == 0x061C || code == 0x200E ||
                            code == 0x200F || (code >= 0x2028 && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
        if (!hidden) quoted.append(cut, at, length);
        else if (code < 0x100) escape("\\x%02X", code);
        else escape("\\u%04X", code);
        at += length;
    }
    return quoted + "\"";
}
