#pragma once
// Survey listings as other programs write them, each generated with what it
// means, and the judge of what an import made of one. Written apart from the
// program's reader: nothing here includes or calls the program's code, so a
// rule the reader has wrong cannot be copied into the judge.
//
// A listing: 3 to 6 columns in any order (measured depth, an inclination or a
// dip, an azimuth, and columns that are none of them), each column named in
// one of its spellings and languages, maybe with a datum or a reference, a
// unit glued on, bracketed, after a separator, on a units row of its own or
// on a line above, or none; a depth scale; dips with their sign said or not;
// titles, comments, rules, numbering rows, key/value lines and blank lines
// above, between and below; sometimes a second heading half way down. What
// it means: the stations' depths in metres and their inclinations from the
// vertical and azimuths in degrees, and the words that carry that meaning.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace lgram {

constexpr double FootInMetres = 0.3048;
constexpr double SurveyFootInMetres = 1200.0 / 3937.0;

// Where the grammar's choices come from: a seeded generator, or a fuzzer's bytes.
class TChoices {
public:
    virtual ~TChoices() = default;
    // A choice in [0, n); n > 0.
    virtual std::size_t Below(std::size_t n) = 0;
    bool OneIn(std::size_t n) { return Below(n) == 0; }
    template <typename T, std::size_t N>
    const T& Of(const T (&items)[N])
    {
        return items[Below(N)];
    }
};

class TSeededChoices : public TChoices {
public:
    explicit TSeededChoices(std::uint64_t seed) : engine_(seed) {}
    // mt19937_64's sequence is fixed by the standard: a seed gives one listing on every machine.
    std::size_t Below(std::size_t n) override { return static_cast<std::size_t>(engine_() % n); }

private:
    std::mt19937_64 engine_;
};

// The fuzzer's bytes, one a choice; past their end every choice is the first.
class TByteChoices : public TChoices {
public:
    TByteChoices(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::size_t Below(std::size_t n) override { return at_ < size_ ? data_[at_++] % n : 0; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

enum class EKind { Depth, Inclination, Dip, Azimuth, Tvd, North, East, Dogleg, MagneticDip, ToolFace, Temperature };
enum class ELength { Unknown, Metres, Feet, SurveyFeet, Kilometres };
enum class EAngle { Degrees, Radians, Gons };

struct TStation {
    double Depth;        // metres
    double Inclination;  // degrees from the vertical
    double Azimuth;      // degrees
};

struct TColumn {
    EKind Kind;
    std::string Cell;             // the heading's field, unquoted
    std::string UnitsCell;        // its field on a units row
    std::vector<double> Written;  // the values as the file writes them, by station
};

struct TListing {
    std::string Text;
    bool MetricProgram = true;
    std::vector<TStation> Meant;
    std::vector<TColumn> Columns;  // in the file's order
    // The words and lines that carry what the listing means beyond a plain
    // "MD (m),Inc,Azi": a question or refusal that quotes one of them names it.
    std::vector<std::string> Carrying;
    // Dips whose sign the file leaves unsaid: a question that stations point
    // upward is the word about them.
    bool UnsaidDipSign = false;
    // Lines (from 1) that carry it: a question or refusal that names the line by its number names it.
    std::vector<std::size_t> CarryingLines;
    // Degrees in one unit of the angle column, and whether its dips count positive down.
    double AngleUnit = 1;
    bool PositiveDown = false;
    // A second heading half way down: its line (from 1) and the stations above it; 0 when none.
    std::size_t SecondHeadingLine = 0;
    std::size_t StationsAboveSecondHeading = 0;
    // What carries each part of the meaning, for a store that differs from it
    // in that part only after a question naming it: the depths' unit and
    // scale (words, and the lines that say them), and the angle column's
    // convention and unit.
    std::vector<std::string> DepthCarrying;
    std::vector<std::size_t> DepthCarryingLines;
    std::vector<std::string> DepthScaleCarrying;
    std::vector<std::string> AngleCarrying;
    std::vector<std::string> Features;
};

// ---- spellings -------------------------------------------------------------

struct TName {
    const char* Text;
    bool Foreign;
};
inline const TName DepthNames[] = {
    {"MD", false},        {"M.D.", false},        {"Meas. Depth", false}, {"Measured Depth", false},
    {"DEPT", false},      {"Hole Depth", false},  {"Depth", false},       {"MEAS_DEPTH", false},
    {"md", false},        {"DEPTH", false},       {"Profundidad", true},  {"Tiefe", true},
    {"Profondeur", true}, {"Prof. Medida", true},
};
inline const TName InclinationNames[] = {
    {"Inc", false},         {"Inc.", false},       {"Incl", false},       {"Incl.", false},
    {"Inclination", false}, {"INCL", false},       {"Hole Angle", false}, {"Drift", false},
    {"INC", false},         {"Inclinación", true}, {"Neigung", true},     {"Inclinaison", true},
};
inline const TName AzimuthNames[] = {
    {"Azi", false}, {"Azim", false}, {"Azimuth", false}, {"Direction", false}, {"Bearing", false},
    {"AZI", false}, {"Az", false},   {"Azimut", true},   {"Richtung", true},   {"Rumbo", true},
};
inline const char* const TvdNames[] = {"TVD", "T.V.D.", "True Vertical Depth", "Vert. Depth", "TVD RKB"};
inline const char* const NorthNames[] = {"N/S", "NS", "+N/-S", "Northing", "North"};
inline const char* const EastNames[] = {"E/W", "EW", "+E/-W", "Easting", "East"};
inline const char* const DoglegNames[] = {"DLS", "Dogleg", "Dog Leg Severity", "DLS (deg/100ft)", "DLS (°/30m)"};
inline const char* const MagneticDipNames[] = {"Dip (mag)", "Mag Dip", "Magnetic Dip", "MDip", "Dip Angle (mag)"};
inline const char* const ToolFaceNames[] = {"Tool Face", "TF", "GTF", "Toolface", "MTF"};
inline const char* const TemperatureNames[] = {"Temp", "Temperature", "T (degC)", "Temp (°C)"};
inline const char* const DepthQualifiers[] = {"RKB", "KB", "DF", "GL", "BRT", "AH"};
inline const char* const AzimuthQualifiers[] = {"True", "Grid", "TN"};
inline const char* const MetreSpellings[] = {"m", "M", "metres", "meters", "mtrs", "metre", "mts"};
inline const char* const FeetSpellings[] = {"ft", "FT", "feet", "Feet", "ft."};
inline const char* const SurveyFeetSpellings[] = {"usft", "ftUS", "US ft", "USFT"};
inline const char* const DegreeSpellings[] = {"deg", "°", "degrees", "DEG", "Deg"};

inline const char* UnitSpelling(TChoices& c, ELength unit)
{
    switch (unit) {
        case ELength::Metres: return c.Of(MetreSpellings);
        case ELength::Feet: return c.Of(FeetSpellings);
        case ELength::SurveyFeet: return c.Of(SurveyFeetSpellings);
        case ELength::Kilometres: return "km";
        case ELength::Unknown: break;
    }
    return "";
}

inline double MetresPer(ELength unit, bool metricProgram)
{
    switch (unit) {
        case ELength::Metres: return 1;
        case ELength::Feet: return FootInMetres;
        case ELength::SurveyFeet: return SurveyFootInMetres;
        case ELength::Kilometres: return 1000;
        case ELength::Unknown: break;
    }
    return metricProgram ? 1 : FootInMetres;
}

inline std::string Number(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

// A field as a comma-separated line writes it.
inline std::string CsvField(const std::string& field)
{
    if (field.find_first_of(",\"") == std::string::npos) return field;
    std::string quoted = "\"";
    for (const char ch : field) quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
    return quoted + "\"";
}

inline std::string CsvLine(const std::vector<std::string>& fields)
{
    std::string line;
    for (std::size_t n = 0; n < fields.size(); ++n) line += (n ? "," : "") + CsvField(fields[n]);
    return line;
}

// How a unit (or a datum) is set beside a name in a heading field.
enum class EAttach { Glued, Round, Square, Brace, Underscore, Dot, Dash, Slash, Comma, Colon, Space };

inline std::string Attach(const std::string& name, const std::string& word, EAttach how)
{
    switch (how) {
        case EAttach::Glued: return name + word;
        case EAttach::Round: return name + " (" + word + ")";
        case EAttach::Square: return name + " [" + word + "]";
        case EAttach::Brace: return name + " {" + word + "}";
        case EAttach::Underscore: return name + "_" + word;
        case EAttach::Dot: return name + "." + word;
        case EAttach::Dash: return name + " - " + word;
        case EAttach::Slash: return name + "/" + word;
        case EAttach::Comma: return name + ", " + word;
        case EAttach::Colon: return name + ": " + word;
        case EAttach::Space: return name + " " + word;
    }
    return name;
}

inline const char* AttachName(EAttach how)
{
    const char* const names[] = {"glued", "( )", "[ ]", "{ }", "_", ".", " - ", "/", ", ", ": ", "space"};
    return names[static_cast<int>(how)];
}

inline EAttach AnyAttach(TChoices& c, bool glued)
{
    // Glued only onto a name of one word: "Meas. Depthft" is no form anyone writes.
    return static_cast<EAttach>(glued ? c.Below(11) : 1 + c.Below(10));
}

// ---- the grammar -------------------------------------------------------------

// One listing and what it means; the program it is read in is one of the choices.
inline TListing Generate(TChoices& c)
{
    TListing l;
    l.MetricProgram = c.OneIn(2);
    l.Features.push_back(l.MetricProgram ? "program: metric" : "program: feet");
    const std::size_t stations = 3 + c.Below(2);
    for (std::size_t k = 0; k < stations; ++k)
        l.Meant.push_back({300.0 * static_cast<double>(k + 1), 7.0 + 11.0 * static_cast<double>(k),
                           40.0 + 13.0 * static_cast<double>(k)});
    const auto carry = [&](const std::string& text) {
        if (!text.empty() && std::find(l.Carrying.begin(), l.Carrying.end(), text) == l.Carrying.end())
            l.Carrying.push_back(text);
    };
    const auto carryFor = [](std::vector<std::string>& words, const std::string& text) {
        if (!text.empty() && std::find(words.begin(), words.end(), text) == words.end()) words.push_back(text);
    };

    // Where the depth unit is said: in the heading, on a units row below or
    // above it, on a line of its own above, or nowhere.
    enum class EUnitPlace { Heading, RowBelow, RowAbove, Line, Nowhere };
    const EUnitPlace place = std::array<EUnitPlace, 8>{EUnitPlace::Heading,  EUnitPlace::Heading,  EUnitPlace::Heading,
                                                       EUnitPlace::RowBelow, EUnitPlace::RowAbove, EUnitPlace::Line,
                                                       EUnitPlace::Nowhere,  EUnitPlace::Nowhere}[c.Below(8)];
    ELength unit = ELength::Unknown;
    if (place != EUnitPlace::Nowhere) {
        const std::size_t u = c.Below(12);
        unit = u < 5 ? ELength::Metres : u < 10 ? ELength::Feet : u < 11 ? ELength::SurveyFeet : ELength::Kilometres;
    }
    const char* const placeNames[] = {"heading", "units row below", "units row above", "line above", "nowhere"};
    l.Features.push_back(std::string("depth unit: ") + placeNames[static_cast<int>(place)]);

    // The depth column.
    TColumn md{EKind::Depth, {}, {}, {}};
    const TName& mdName = c.Of(DepthNames);
    l.Features.push_back(std::string("depth name: ") + mdName.Text);
    if (mdName.Foreign) carry(mdName.Text);
    std::string cell = mdName.Text;
    const char* qualifier = c.OneIn(3) ? c.Of(DepthQualifiers) : nullptr;
    std::string unitWord = UnitSpelling(c, unit);
    carryFor(l.DepthCarrying, unitWord);
    if (unit != ELength::Unknown) {
        l.Features.push_back("depth unit word: " + unitWord);
        if (unit != ELength::Metres && unit != ELength::Feet) carry(unitWord);
    }
    double scale = 1;
    if (place == EUnitPlace::Heading) {
        // A scale: the values times it are in the unit.
        if (c.OneIn(10)) {
            const std::size_t s = c.Below(4);
            const char* const scaleNames[] = {"x10 after", "0.1 unit", "100 unit", "unit*10"};
            l.Features.push_back(std::string("depth scale: ") + scaleNames[s]);
            if (s == 0) {
                scale = 10;
                unitWord = "(" + unitWord + ") x10";
                carry("x10");
            } else if (s == 1) {
                scale = 0.1;
                unitWord = "0.1 " + unitWord;
                carry(unitWord);
            } else if (s == 2) {
                scale = 100;
                unitWord = "100 " + unitWord;
                carry(unitWord);
            } else {
                scale = 10;
                unitWord += "*10";
                carry(unitWord);
            }
        }
        std::string word = unitWord;
        const bool scaled = scale != 1;
        if (qualifier) {
            // A datum before the unit, in a bracket of its own, or inside the unit's bracket.
            const std::size_t q = c.Below(scaled ? 2 : 4);
            const char* const qualifierPlaces[] = {"datum before", "datum bracket", "datum in unit", "datum after"};
            l.Features.push_back(std::string("depth datum: ") + qualifierPlaces[q]);
            if (q == 0) cell = cell + " " + qualifier;
            else if (q == 1) cell = cell + " (" + qualifier + ")";
            else if (q == 2) word = word + " " + qualifier;
            else {
                const EAttach how = AnyAttach(c, false);
                cell = Attach(cell, word, how) + " " + qualifier;
                word.clear();
                l.Features.push_back(std::string("depth unit attached: ") + AttachName(how));
            }
            carry(qualifier);
        }
        if (!word.empty()) {
            if (scaled && scale == 10 && word.find("x10") != std::string::npos) {
                cell += " " + word;
                l.Features.push_back("depth unit attached: ( ) then scale");
            } else {
                const bool gluable =
                    cell.find_first_of(" .") == std::string::npos && word.find(' ') == std::string::npos;
                const EAttach how = AnyAttach(c, gluable);
                cell = Attach(cell, word, how);
                l.Features.push_back(std::string("depth unit attached: ") + AttachName(how));
            }
        }
        carry(cell);
    } else if (qualifier) {
        cell = c.OneIn(2) ? cell + " " + qualifier : cell + " (" + qualifier + ")";
        l.Features.push_back("depth datum, no unit");
        carry(qualifier);
    }
    md.Cell = cell;
    carry(cell);
    // The heading's words carry the depths' unit only where the heading says it.
    if (place == EUnitPlace::Heading) {
        carryFor(l.DepthCarrying, cell);
        carryFor(l.DepthCarrying, unitWord);
        if (qualifier) carryFor(l.DepthCarrying, qualifier);
    }
    if (scale != 1) {
        carryFor(l.DepthScaleCarrying, cell);
        carryFor(l.DepthScaleCarrying, unitWord.find("x10") != std::string::npos ? "x10" : unitWord);
    }
    if (place == EUnitPlace::RowBelow || place == EUnitPlace::RowAbove) md.UnitsCell = unitWord;
    const double perValue = MetresPer(unit, l.MetricProgram) * scale;
    for (const TStation& s : l.Meant) md.Written.push_back(s.Depth / perValue);

    // The angle from the vertical or from the horizontal.
    enum class EDip { None, SaidDown, SaidUp, UnsaidDown, UnsaidUp, Plunge };
    EDip dip = EDip::None;
    if (c.OneIn(4)) dip = static_cast<EDip>(1 + c.Below(5));
    TColumn angle{dip == EDip::None ? EKind::Inclination : EKind::Dip, {}, {}, {}};
    EAngle angleUnit = EAngle::Degrees;
    if (c.OneIn(16)) angleUnit = c.OneIn(2) ? EAngle::Radians : EAngle::Gons;
    std::string angleWord = angleUnit == EAngle::Radians ? "rad" : angleUnit == EAngle::Gons ? "gon" : "";
    if (!angleWord.empty()) {
        carry(angleWord);
        l.Features.push_back("angle unit: " + angleWord);
    }
    // Positive down: a dip of 80 is 80 below the horizontal.
    bool positiveDown = false;
    if (dip == EDip::None) {
        const TName& name = c.Of(InclinationNames);
        angle.Cell = name.Text;
        if (name.Foreign) carry(name.Text);
        l.Features.push_back(std::string("inclination name: ") + name.Text);
    } else {
        const char* const dipForms[] = {"dip, +down said", "dip, -down said", "dip unsaid, values -down",
                                        "dip unsaid, values +down", "plunge"};
        l.Features.push_back(dipForms[static_cast<int>(dip) - 1]);
        if (dip == EDip::Plunge) {
            // Positive down by the word's own convention, which a reader may not know.
            angle.Cell = c.OneIn(2) ? "Plunge" : "PLUNGE";
            positiveDown = true;
            l.UnsaidDipSign = true;
        } else {
            angle.Cell = c.OneIn(2) ? "Dip" : "DIP";
            if (dip == EDip::SaidDown || dip == EDip::SaidUp) {
                const char* const down[] = {"(+ve down)", "(positive down)", "(+down)", "+ve down"};
                const char* const up[] = {"(-ve down)", "(negative down)", "(+ve up)", "-ve down"};
                const char* said = dip == EDip::SaidDown ? c.Of(down) : c.Of(up);
                angle.Cell += std::string(" ") + said;
                carry(said);
                positiveDown = dip == EDip::SaidDown;
            } else {
                positiveDown = dip == EDip::UnsaidUp;
                l.UnsaidDipSign = true;
            }
        }
        carry(angle.Cell);
    }
    const bool angleUnitInHeading =
        place == EUnitPlace::Heading || place == EUnitPlace::Line || place == EUnitPlace::Nowhere;
    if (angleUnitInHeading && (!angleWord.empty() || c.OneIn(3))) {
        const std::string word = angleWord.empty() ? c.Of(DegreeSpellings) : angleWord;
        const bool gluable = angle.Cell.find_first_of(" .") == std::string::npos;
        const EAttach how = AnyAttach(c, gluable);
        angle.Cell = Attach(angle.Cell, word, how);
        l.Features.push_back(std::string("angle unit attached: ") + AttachName(how));
        carry(angle.Cell);
    } else if (!angleUnitInHeading) {
        angle.UnitsCell = angleWord.empty() ? c.Of(DegreeSpellings) : angleWord;
    }
    const double perAngle = angleUnit == EAngle::Radians ? 180.0 / 3.141592653589793238
                            : angleUnit == EAngle::Gons  ? 0.9
                                                         : 1.0;
    carry(angle.Cell);
    carryFor(l.AngleCarrying, angle.Cell);
    carryFor(l.AngleCarrying, angleWord);
    for (const char* sign : {"(+ve down)", "(positive down)", "(+down)", "+ve down", "(-ve down)", "(negative down)",
                             "(+ve up)", "-ve down"})
        if (angle.Cell.find(sign) != std::string::npos) carryFor(l.AngleCarrying, sign);
    l.AngleUnit = perAngle;
    l.PositiveDown = positiveDown;
    for (const TStation& s : l.Meant) {
        const double value = dip == EDip::None ? s.Inclination
                             : positiveDown    ? 90.0 - s.Inclination
                                               : s.Inclination - 90.0;
        angle.Written.push_back(value / perAngle);
    }

    // The azimuth.
    TColumn azi{EKind::Azimuth, {}, {}, {}};
    {
        const TName& name = c.Of(AzimuthNames);
        azi.Cell = name.Text;
        if (name.Foreign) carry(name.Text);
        l.Features.push_back(std::string("azimuth name: ") + name.Text);
        if (c.OneIn(4)) {
            const char* reference = c.Of(AzimuthQualifiers);
            azi.Cell = Attach(azi.Cell, reference, c.OneIn(2) ? EAttach::Round : EAttach::Space);
            l.Features.push_back(std::string("azimuth reference: ") + reference);
        }
        if (angleUnitInHeading && c.OneIn(3)) {
            const char* word = c.Of(DegreeSpellings);
            azi.Cell = Attach(azi.Cell, word, AnyAttach(c, azi.Cell.find_first_of(" .") == std::string::npos));
        } else if (!angleUnitInHeading) {
            azi.UnitsCell = c.Of(DegreeSpellings);
        }
        for (const TStation& s : l.Meant) azi.Written.push_back(s.Azimuth);
        carry(azi.Cell);
    }

    // Columns that are none of the three, with values no picked column has.
    std::vector<TColumn> columns = {md, angle, azi};
    std::vector<EKind> others = {EKind::Tvd,         EKind::North,    EKind::East,       EKind::Dogleg,
                                 EKind::MagneticDip, EKind::ToolFace, EKind::Temperature};
    const std::size_t extra = c.Below(4);
    for (std::size_t n = 0; n < extra; ++n) {
        const std::size_t pick = c.Below(others.size());
        const EKind kind = others[pick];
        others.erase(others.begin() + static_cast<std::ptrdiff_t>(pick));
        TColumn col{kind, {}, {}, {}};
        // Lengths are in the depth's unit, or (where the depth names none) maybe in one of their own.
        ELength lengthUnit = unit;
        if (unit == ELength::Unknown && c.OneIn(3)) lengthUnit = c.OneIn(2) ? ELength::Feet : ELength::Metres;
        const bool length = kind == EKind::Tvd || kind == EKind::North || kind == EKind::East;
        const char* lengthWord = lengthUnit == ELength::Unknown ? "" : UnitSpelling(c, lengthUnit);
        for (std::size_t k = 0; k < l.Meant.size(); ++k) {
            const double x = static_cast<double>(k);
            const double value = kind == EKind::Tvd           ? 0.93 * l.Meant[k].Depth - 11.0
                                 : kind == EKind::North       ? 12.5 + 31.0 * x
                                 : kind == EKind::East        ? -8.25 - 17.0 * x
                                 : kind == EKind::Dogleg      ? 1.5 + 0.25 * x
                                 : kind == EKind::MagneticDip ? 62.3 + 0.1 * x
                                 : kind == EKind::ToolFace    ? 151.0 + 3.0 * x
                                                              : 61.0 + 2.0 * x;
            col.Written.push_back(length ? value / MetresPer(lengthUnit, l.MetricProgram) : value);
        }
        switch (kind) {
            case EKind::Tvd: col.Cell = c.Of(TvdNames); break;
            case EKind::North: col.Cell = c.Of(NorthNames); break;
            case EKind::East: col.Cell = c.Of(EastNames); break;
            case EKind::Dogleg: col.Cell = c.Of(DoglegNames); break;
            case EKind::MagneticDip: col.Cell = c.Of(MagneticDipNames); break;
            case EKind::ToolFace: col.Cell = c.Of(ToolFaceNames); break;
            default: col.Cell = c.Of(TemperatureNames); break;
        }
        l.Features.push_back("other column: " + col.Cell);
        if (length && *lengthWord) {
            if (place == EUnitPlace::RowBelow || place == EUnitPlace::RowAbove) col.UnitsCell = lengthWord;
            else col.Cell = Attach(col.Cell, lengthWord, c.OneIn(2) ? EAttach::Round : EAttach::Square);
            if (unit == ELength::Unknown) {
                l.Features.push_back("depth unit unsaid, beside a length in " + std::string(lengthWord));
                carry(col.Cell);
                carryFor(l.DepthCarrying, col.Cell);
            }
        }
        if (kind == EKind::MagneticDip || kind == EKind::Tvd) carry(col.Cell);
        columns.push_back(col);
    }
    // The usual order, or any.
    if (c.OneIn(2)) {
        for (std::size_t n = columns.size(); n > 1; --n) std::swap(columns[n - 1], columns[c.Below(n)]);
        l.Features.push_back("columns in any order");
    }
    l.Columns = columns;

    // The lines of the file.
    std::vector<std::string> lines;
    const auto note = [&](const std::string& where, const std::string& kind, const std::string& line, bool carries) {
        lines.push_back(line);
        l.Features.push_back(where + ": " + kind);
        if (carries) {
            carry(line);
            l.CarryingLines.push_back(lines.size());
        }
    };
    const char* const titles[] = {"Survey Listing", "Well A-7 Definitive Survey", "DIRECTIONAL SURVEY REPORT",
                                  "Relevé de déviation", "Bohrlochvermessung A-7"};
    const char* const comments[] = {"# exported 2026-03-04", "% survey of well A-7", "// generated listing",
                                    "# depths along hole"};
    const char* const rules[] = {"----------", "═══════════", "==========", "**********", "__________"};
    const char* const keyValues[] = {"Well: A-7",
                                     "Rig: Northwind 12",
                                     "Date: 2026-03-04",
                                     "Field,Ostvale",
                                     "Magnetic declination: 3.2 deg",
                                     "Grid convergence: -0.41"};
    const auto decoration = [&](const std::string& where, bool numbering) {
        const std::size_t kind = c.Below(numbering ? 7 : 5);
        switch (kind) {
            case 0: note(where, "title", c.Of(titles), true); break;
            case 1: note(where, "comment", c.Of(comments), true); break;
            case 2: {
                std::string rule = c.Of(rules);
                if (c.OneIn(3)) rule = CsvLine(std::vector<std::string>(columns.size(), "-----"));
                note(where, "rule", rule, true);
                break;
            }
            case 3: note(where, "key/value", c.Of(keyValues), true); break;
            case 4: note(where, "blank", "", true); break;
            default: {
                // Columns numbered from 1, or a near form of it.
                std::vector<std::string> numbers;
                const std::size_t form = c.Below(5);
                for (std::size_t n = 1; n <= columns.size(); ++n) {
                    const std::string digits = std::to_string(n + (form == 1 && n == columns.size() ? 1 : 0));
                    numbers.push_back(form == 2   ? digits + "."
                                      : form == 3 ? "(" + digits + ")"
                                      : form == 4 ? "#" + digits
                                                  : digits);
                }
                const char* const forms[] = {"numbering", "numbering skips", "numbering 1.", "numbering (1)",
                                             "numbering #1"};
                note(where, forms[form], CsvLine(numbers), true);
            }
        }
    };
    std::vector<std::string> heading, unitsRow;
    for (const TColumn& col : columns) {
        heading.push_back(col.Cell);
        unitsRow.push_back(col.UnitsCell);
    }
    const char* const unitLinesFeet[] = {"Depth units: feet", "UNITS: FEET", "Depth Unit = ft", "Units,ft"};
    const char* const unitLinesMetres[] = {"Depth units: metres", "UNITS: METRES", "Depth Unit = m", "Units,m"};
    // Half the listings start with their heading, so that what a heading alone makes of them shows.
    const std::size_t above = c.OneIn(2) ? 0 : 1 + c.Below(3);
    for (std::size_t n = 0; n < above; ++n) decoration("above", false);
    if (place == EUnitPlace::Line) {
        const bool feet = unit == ELength::Feet || unit == ELength::SurveyFeet;
        std::string line = unit == ELength::Kilometres   ? "Depth units: km"
                           : unit == ELength::SurveyFeet ? "Depth units: US survey feet"
                           : feet                        ? c.Of(unitLinesFeet)
                                                         : c.Of(unitLinesMetres);
        note("above", "depth unit line", line, true);
        l.DepthCarryingLines.push_back(lines.size());
    }
    if (c.OneIn(8)) decoration("right above", true);
    const auto quote = [](const std::vector<std::string>& fields, bool bracketed) {
        std::vector<std::string> out;
        for (const std::string& f : fields) out.push_back(f.empty() || !bracketed ? f : "(" + f + ")");
        return CsvLine(out);
    };
    const bool bracketedUnits = c.OneIn(3);
    if (place == EUnitPlace::RowAbove) {
        note("units row", "above", quote(unitsRow, bracketedUnits), true);
        l.DepthCarryingLines.push_back(lines.size());
        if (c.OneIn(5)) decoration("between units row and heading", false);
    }
    const std::string headingLine = CsvLine(heading);
    lines.push_back(headingLine);
    if (place == EUnitPlace::RowBelow) {
        if (c.OneIn(5)) decoration("between heading and units row", false);
        note("units row", "below", quote(unitsRow, bracketedUnits), true);
        l.DepthCarryingLines.push_back(lines.size());
    }
    if (c.OneIn(6)) decoration("between heading and stations", false);
    // A second heading half way down, its depths maybe in the other unit.
    const std::size_t secondAt =
        place == EUnitPlace::Heading && scale == 1 && c.OneIn(10) ? 1 + c.Below(l.Meant.size() - 1) : 0;
    for (std::size_t k = 0; k < l.Meant.size(); ++k) {
        if (k == secondAt && k > 0) {
            const ELength other = unit == ELength::Metres ? ELength::Feet : ELength::Metres;
            const bool changed = c.OneIn(2);
            std::vector<std::string> again;
            for (TColumn& col : columns) {
                if (col.Kind != EKind::Depth) again.push_back(col.Cell);
                else {
                    const ELength second = changed ? other : unit;
                    again.push_back(std::string(mdName.Text) + " (" + UnitSpelling(c, second) + ")");
                    for (std::size_t j = k; j < l.Meant.size(); ++j)
                        col.Written[j] = l.Meant[j].Depth / MetresPer(second, l.MetricProgram);
                }
            }
            note("second heading", changed ? "depth in another unit" : "same unit", CsvLine(again), true);
            l.SecondHeadingLine = lines.size();
            l.StationsAboveSecondHeading = k;
        }
        std::vector<std::string> fields;
        for (const TColumn& col : columns) fields.push_back(Number(col.Written[k]));
        lines.push_back(CsvLine(fields));
    }
    if (c.OneIn(5)) decoration("below", false);
    for (TColumn& col : l.Columns)
        for (const TColumn& written : columns)
            if (written.Kind == col.Kind) col.Written = written.Written;

    const char* const ends[] = {"\r\n", "\n", "\r"};
    const std::string end = c.Of(ends);
    for (const std::string& line : lines) l.Text += line + end;
    return l;
}

// ---- the judge ---------------------------------------------------------------

enum class EOutcome {
    Stored,
    StoredAfterQuestion,
    AskedThenUpward,
    StoredAboveSecondHeading,
    StoredAsAsked,
    Refused,
    RefusedOtherwise,
    Wrong
};

inline const char* OutcomeName(EOutcome outcome)
{
    switch (outcome) {
        case EOutcome::Stored: return "stored as meant, unasked";
        case EOutcome::StoredAfterQuestion: return "stored as meant after a question";
        case EOutcome::AskedThenUpward: return "asked that the unsaid dips point upward, stored as they say";
        case EOutcome::StoredAboveSecondHeading:
            return "asked naming a second heading, stored the stations above it as meant";
        case EOutcome::StoredAsAsked:
            return "stored otherwise than meant, as a question before the store said, naming the text that carries "
                   "each difference";
        case EOutcome::Refused: return "refused or nothing stored, naming the text";
        case EOutcome::RefusedOtherwise: return "refused or nothing stored for another reason, naming no such text";
        case EOutcome::Wrong: return "WRONG";
    }
    return "";
}

// What the import did: every question and message and the red line's text,
// in order, and the stations then stored.
struct TImportResult {
    std::vector<std::string> Questions;
    std::vector<std::string> Messages;
    std::string RedLine;
    std::vector<TStation> Stored;
};

inline bool IsWordCharacter(char ch)
{
    return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
}

// Whether `text` quotes `word` whole: not as the start or end of a longer word.
inline bool Names(const std::string& text, const std::string& word)
{
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const bool before = at == 0 || !IsWordCharacter(text[at - 1]) || !IsWordCharacter(word.front());
        const std::size_t after = at + word.size();
        const bool behind = after >= text.size() || !IsWordCharacter(text[after]) || !IsWordCharacter(word.back());
        if (before && behind) return true;
    }
    return false;
}

inline bool NamesAny(const std::string& text, const std::vector<std::string>& words)
{
    return std::any_of(words.begin(), words.end(), [&](const std::string& w) { return Names(text, w); });
}

// The line numbers a text names: "Line 3", "line 3", "Lines 1, 3", "Lines 1–4".
inline std::vector<std::size_t> NamedLines(const std::string& text)
{
    std::vector<std::size_t> named;
    for (std::size_t at = text.find("ine"); at != std::string::npos; at = text.find("ine", at + 1)) {
        if (at == 0 || (text[at - 1] != 'L' && text[at - 1] != 'l') || (at >= 2 && IsWordCharacter(text[at - 2])))
            continue;
        std::size_t n = at + 3;
        if (n < text.size() && text[n] == 's') ++n;
        if (n >= text.size() || text[n] != ' ') continue;
        std::size_t from = 0;
        bool range = false;
        for (;;) {
            while (n < text.size() && text[n] == ' ') ++n;
            std::size_t digits = 0, value = 0;
            for (; n < text.size() && text[n] >= '0' && text[n] <= '9' && digits < 9; ++n, ++digits)
                value = value * 10 + static_cast<std::size_t>(text[n] - '0');
            if (digits == 0) break;
            for (std::size_t v = from + 1; range && v < value && v < from + 100000; ++v) named.push_back(v);
            named.push_back(value);
            from = value;
            range = text.compare(n, 3, "\u2013") == 0 || text.compare(n, 1, "-") == 0;
            if (range) n += text[n] == '-' ? 1 : 3;
            else if (n < text.size() && text[n] == ',') ++n;
            else break;
        }
    }
    return named;
}

// The text without its list of the columns picked (`column 2 "MD (ft)"`):
// quoting the field a pick takes says which column is taken, not that a
// word of it is in doubt.
inline std::string WithoutPickedFields(const std::string& text)
{
    std::string rest;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t pick = text.find("column ", at);
        if (pick == std::string::npos) {
            rest += text.substr(at);
            break;
        }
        std::size_t n = pick + 7;
        while (n < text.size() && text[n] >= '0' && text[n] <= '9') ++n;
        const std::size_t close = n + 1 < text.size() && n > pick + 7 && text.compare(n, 2, " \"") == 0
                                      ? text.find('"', n + 2)
                                      : std::string::npos;
        rest += text.substr(at, pick - at);
        if (close == std::string::npos) {
            rest += text.substr(pick, 7);
            at = pick + 7;
        } else {
            at = close + 1;
        }
    }
    return rest;
}

inline bool NamesText(const TListing& l, const std::string& said)
{
    const std::string text = WithoutPickedFields(said);
    if (NamesAny(text, l.Carrying)) return true;
    const std::vector<std::size_t> named = NamedLines(text);
    return std::any_of(l.CarryingLines.begin(), l.CarryingLines.end(),
                       [&](std::size_t line) { return std::find(named.begin(), named.end(), line) != named.end(); });
}

inline bool Near(double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance; }

// Within 1e-6 m and 1e-9 degrees.
inline bool SameStations(const std::vector<TStation>& a, const std::vector<TStation>& b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t n = 0; n < a.size(); ++n)
        if (!Near(a[n].Depth, b[n].Depth, 1e-6) || !Near(a[n].Inclination, b[n].Inclination, 1e-9) ||
            !Near(a[n].Azimuth, b[n].Azimuth, 1e-9))
            return false;
    return true;
}

inline const char* KindName(EKind kind)
{
    const char* const names[] = {"depth", "inclination", "dip",          "azimuth",   "TVD",        "north",
                                 "east",  "dogleg",      "magnetic dip", "tool face", "temperature"};
    return names[static_cast<int>(kind)];
}

// A way a stored depth can come from a line of stations: the meant depth
// scaled by a known mix-up, or another column's value read in metres or feet.
struct TDepthReading {
    std::string Why;  // "" for the meant reading
    double Ratio;     // of the meant depth; 0: the column's value
    const TColumn* Column;
    double Per;
};

inline std::vector<TDepthReading> DepthReadings(const TListing& l)
{
    std::vector<TDepthReading> readings = {{"", 1, nullptr, 0}};
    const std::pair<double, const char*> units[] = {
        {1, ""},
        {1 / FootInMetres, "feet read as metres"},
        {FootInMetres, "metres read as feet"},
        {FootInMetres / SurveyFootInMetres, "survey feet read as feet"},
        {1 / SurveyFootInMetres, "survey feet read as metres"},
        {0.001, "kilometres read as metres"},
        {FootInMetres / 1000, "kilometres read as feet"},
    };
    const std::pair<double, const char*> scales[] = {{1, ""},
                                                     {0.1, "a scale of 10 not applied"},
                                                     {10, "a scale of 0.1 not applied"},
                                                     {0.01, "a scale of 100 not applied"}};
    for (const auto& [unitRatio, unitWhy] : units) {
        for (const auto& [scaleRatio, scaleWhy] : scales) {
            if (unitRatio == 1 && scaleRatio == 1) continue;
            const std::string why = std::string(unitWhy) + (*unitWhy && *scaleWhy ? ", " : "") + scaleWhy;
            readings.push_back({"depth: " + why, unitRatio * scaleRatio, nullptr, 0});
        }
    }
    for (const TColumn& col : l.Columns)
        if (col.Kind != EKind::Depth)
            for (const double per : {1.0, FootInMetres})
                readings.push_back({std::string("depth: from the ") + KindName(col.Kind) + " column", 0, &col, per});
    return readings;
}

inline std::string DiagnoseAngle(const TListing& l, double stored, std::size_t k, bool azimuth)
{
    const double meant = azimuth ? l.Meant[k].Azimuth : l.Meant[k].Inclination;
    const std::string what = azimuth ? "azimuth: " : "inclination: ";
    for (const TColumn& col : l.Columns) {
        const double w = col.Written[k];
        if (azimuth ? col.Kind == EKind::Azimuth : (col.Kind == EKind::Inclination || col.Kind == EKind::Dip)) {
            // The column's value in degrees, and as written, each read as an
            // inclination and as a dip either way up.
            const std::string unit = l.AngleUnit != 1 ? "the angle unit read as degrees" : "";
            const bool isDip = col.Kind == EKind::Dip;
            for (const double v : {w * l.AngleUnit, w}) {
                const std::string also = v == w ? unit : "";
                const double right = isDip ? (l.PositiveDown ? 90 - v : 90 + v) : v;
                const double other = isDip ? (l.PositiveDown ? 90 + v : 90 - v) : 90 - v;
                const double asInclination = v, asNegativeDip = 90 + v;
                const auto join = [&](const std::string& a, const std::string& b2) {
                    return what + (a.empty() ? b2 : b2.empty() ? a : a + " and " + b2);
                };
                if (Near(stored, right, 1e-9)) return join(also, "");
                if (azimuth) continue;
                if (Near(stored, other, 1e-9))
                    return join(also, isDip ? "a dip read in the other sign" : "an inclination read as a dip");
                if (isDip && Near(stored, asInclination, 1e-9)) return join(also, "a dip read as an inclination");
                if (!isDip && Near(stored, asNegativeDip, 1e-9)) return join(also, "an inclination read as a dip");
            }
            continue;
        }
        for (const double v : {w, 90.0 + w, 90.0 - w})
            if (Near(stored, v, 1e-9)) return what + "from the " + KindName(col.Kind) + " column";
    }
    if (!azimuth && Near(stored, 180.0 - meant, 1e-9)) return what + "a dip read in the other sign";
    return what + "another value";
}

// The kinds of mix-up behind stored stations that are not what was meant:
// each stored station is matched to a line of stations by its depth, read as
// meant or by a known mix-up, and its angles are then judged against it.
inline std::string Diagnose(const TListing& l, const std::vector<TStation>& stored)
{
    std::vector<std::string> why;
    const auto add = [&](const std::string& w) {
        if (!w.empty() && std::find(why.begin(), why.end(), w) == why.end()) why.push_back(w);
    };
    const std::vector<TDepthReading> readings = DepthReadings(l);
    std::vector<bool> used(l.Meant.size(), false);
    // A stored depth may equal a value of another line by chance (an azimuth
    // of 40 and the fourth line's inclination of 40): the line whose angles
    // each have a known reading is taken first, and only then any line.
    const auto explained = [&](const TStation& s, std::size_t k) {
        return (Near(s.Inclination, l.Meant[k].Inclination, 1e-9) ||
                DiagnoseAngle(l, s.Inclination, k, false).find("another value") == std::string::npos) &&
               (Near(s.Azimuth, l.Meant[k].Azimuth, 1e-9) ||
                DiagnoseAngle(l, s.Azimuth, k, true).find("another value") == std::string::npos);
    };
    for (const TStation& s : stored) {
        bool matched = false;
        for (const bool whole : {true, false}) {
            for (const TDepthReading& r : readings) {
                for (std::size_t k = 0; k < l.Meant.size() && !matched; ++k) {
                    const double depth = r.Column ? r.Column->Written[k] * r.Per : l.Meant[k].Depth * r.Ratio;
                    if (used[k] || !Near(s.Depth, depth, 1e-6 * std::max(1.0, std::fabs(depth)))) continue;
                    if (whole && !explained(s, k)) continue;
                    used[k] = matched = true;
                    add(r.Why);
                    if (!Near(s.Inclination, l.Meant[k].Inclination, 1e-9))
                        add(DiagnoseAngle(l, s.Inclination, k, false));
                    if (!Near(s.Azimuth, l.Meant[k].Azimuth, 1e-9)) add(DiagnoseAngle(l, s.Azimuth, k, true));
                }
                if (matched) break;
            }
            if (matched) break;
        }
        if (!matched) add("a line that is no station stored as one");
    }
    if (std::find(used.begin(), used.end(), false) != used.end()) add("stations lost");
    std::string text;
    for (const std::string& w : why) text += (text.empty() ? "" : "; ") + w;
    return text;
}

// Whether a question names the column a pick takes as that pick:
// `Depth: column 1 "Bearing True"` says which column is read as depths.
inline bool NamesPick(const TListing& l, const std::string& question, const char* title, EKind taken)
{
    for (std::size_t n = 0; n < l.Columns.size(); ++n)
        if (l.Columns[n].Kind == taken && question.find(std::string(title) + ": column " + std::to_string(n + 1) +
                                                        " \"" + l.Columns[n].Cell + "\"") != std::string::npos)
            return true;
    return false;
}

// Whether a question shown before the store names the text that carries one
// difference of the stored stations from the meaning (a class as Diagnose
// gives it), and, for the depths' unit, says the unit they are read in.
inline bool AskedAbout(const TListing& l, const std::string& question, const std::string& mixUp)
{
    const std::string text = WithoutPickedFields(question);
    const auto linesNamed = [&](const std::vector<std::size_t>& carrying) {
        const std::vector<std::size_t> named = NamedLines(text);
        return std::any_of(carrying.begin(), carrying.end(), [&](std::size_t line) {
            return std::find(named.begin(), named.end(), line) != named.end();
        });
    };
    const std::pair<const char*, const char*> picks[] = {
        {"depth: ", "Depth"}, {"inclination: ", "Inclination"}, {"azimuth: ", "Azimuth"}};
    for (const auto& [prefix, title] : picks) {
        if (mixUp.rfind(prefix, 0) != 0) continue;
        const std::string what = mixUp.substr(std::string(prefix).size());
        if (what.rfind("from the ", 0) == 0) {
            for (const TColumn& col : l.Columns)
                if (what == std::string("from the ") + KindName(col.Kind) + " column")
                    return NamesPick(l, question, title, col.Kind);
            return false;
        }
        if (what.find("another value") != std::string::npos) return false;
        if (std::string(prefix) == "depth: ") {
            // "feet read as metres, a scale of 10 not applied": each part is named.
            const std::size_t as = what.find(" read as ");
            if (as != std::string::npos) {
                const std::size_t end = what.find(',', as);
                const std::string read = what.substr(as + 9, end == std::string::npos ? end : end - as - 9);
                if (!Names(text, "read in " + read)) return false;
                if (!NamesAny(text, l.DepthCarrying) && !linesNamed(l.DepthCarryingLines)) return false;
            }
            return what.find("scale") == std::string::npos || NamesAny(text, l.DepthScaleCarrying);
        }
        return std::string(prefix) == "inclination: " && NamesAny(text, l.AngleCarrying);
    }
    // A line stored as a station, or stations not stored: the line that is the cause is named.
    std::vector<std::size_t> lines = l.CarryingLines;
    if (l.SecondHeadingLine > 0) lines.push_back(l.SecondHeadingLine);
    return linesNamed(lines);
}

// An import's outcome and, when wrong, its class.
struct TVerdict {
    EOutcome Outcome;
    std::string WrongClass;
};

inline TVerdict Judge(const TListing& l, const TImportResult& r)
{
    // The upward question names no word of the file but says what Yes stores.
    const auto upward = [](const std::string& q) { return q.find("would point upward") != std::string::npos; };
    if (SameStations(r.Stored, l.Meant))
        return {r.Questions.empty() ? EOutcome::Stored : EOutcome::StoredAfterQuestion, {}};
    bool named = NamesText(l, r.RedLine);
    for (const std::string& m : r.Messages) named = named || NamesText(l, m);
    bool asked = false;
    for (const std::string& q : r.Questions) asked = asked || NamesText(l, q);
    if (r.Stored.empty()) return {named || asked ? EOutcome::Refused : EOutcome::RefusedOtherwise, {}};
    std::string why = Diagnose(l, r.Stored);
    if (l.UnsaidDipSign && std::any_of(r.Questions.begin(), r.Questions.end(), upward)) {
        // Stored as the dips say, read the other way up: the question said so.
        TListing told = l;
        for (TStation& s : told.Meant) s.Inclination = 180.0 - s.Inclination;
        if (SameStations(r.Stored, told.Meant)) return {EOutcome::AskedThenUpward, {}};
        // Other mix-ups beside it are named without it.
        const std::string besides = Diagnose(told, r.Stored);
        if (besides.size() < why.size()) why = besides;
    }
    if (l.SecondHeadingLine > 0 &&
        SameStations(r.Stored, std::vector<TStation>(
                                   l.Meant.begin(),
                                   l.Meant.begin() + static_cast<std::ptrdiff_t>(l.StationsAboveSecondHeading)))) {
        // Read up to a second heading it named: the operator was told where the reading stops.
        for (const std::string& q : r.Questions) {
            const std::vector<std::size_t> lines = NamedLines(WithoutPickedFields(q));
            if (std::find(lines.begin(), lines.end(), l.SecondHeadingLine) != lines.end())
                return {EOutcome::StoredAboveSecondHeading, {}};
        }
    }
    // Stored otherwise than meant, each difference named by a question before the store: told.
    bool told = !why.empty();
    for (std::size_t at = 0; told && at < why.size();) {
        const std::size_t end = why.find("; ", at);
        const std::string mixUp = why.substr(at, end == std::string::npos ? std::string::npos : end - at);
        told = std::any_of(r.Questions.begin(), r.Questions.end(),
                           [&](const std::string& q) { return AskedAbout(l, q, mixUp); });
        at = end == std::string::npos ? why.size() : end + 2;
    }
    if (told) return {EOutcome::StoredAsAsked, {}};
    const bool anyQuestion = !r.Questions.empty();
    return {EOutcome::Wrong, std::string(asked         ? "after a question naming the text, "
                                         : anyQuestion ? "after a question not naming it, "
                                                       : "unasked, ") +
                                 why};
}

// A listing, the import's words and what it stored, for a failure's report.
inline std::string Describe(const TListing& l, const TImportResult& r)
{
    std::string text = std::string(l.MetricProgram ? "metric" : "feet") + " program; the listing:\n";
    for (const char ch : l.Text) text += ch == '\r' ? std::string("\\r") : std::string(1, ch);
    text += "\nmeant (m, deg from vertical, deg):";
    for (const TStation& s : l.Meant)
        text += " [" + Number(s.Depth) + ", " + Number(s.Inclination) + ", " + Number(s.Azimuth) + "]";
    text += "\nstored:";
    for (const TStation& s : r.Stored)
        text += " [" + Number(s.Depth) + ", " + Number(s.Inclination) + ", " + Number(s.Azimuth) + "]";
    const auto lines = [](const std::string& said) {
        std::string shown;
        for (const char ch : said) shown += ch == '\r' ? std::string("\n      ") : std::string(1, ch);
        return shown;
    };
    for (const std::string& q : r.Questions) text += "\n  asked (Yes): " + lines(q);
    for (const std::string& m : r.Messages) text += "\n  message: " + lines(m);
    if (!r.RedLine.empty()) text += "\n  red line: " + r.RedLine;
    text += "\nwords that carry its meaning:";
    for (const std::string& w : l.Carrying) text += " \"" + w + "\"";
    for (const std::size_t line : l.CarryingLines) text += " line " + std::to_string(line);
    return text;
}

// Outcomes counted overall, by class of wrong and by feature of the listing.
struct TTally {
    std::map<EOutcome, std::size_t> ByOutcome;
    std::map<std::string, std::size_t> WrongByClass;
    std::map<std::string, std::size_t> WrongByAsking;
    std::map<std::string, std::string> FirstExample;
    std::map<std::string, std::vector<std::uint64_t>> Seeds;
    std::map<std::string, std::map<EOutcome, std::size_t>> ByFeature;
    std::vector<std::uint64_t> RefusedOtherwiseSeeds;
    std::size_t Forms = 0;

    void Add(std::uint64_t seed, const TListing& l, const TImportResult& r, const TVerdict& v)
    {
        ++Forms;
        ++ByOutcome[v.Outcome];
        std::vector<std::string> features = l.Features;
        std::sort(features.begin(), features.end());
        features.erase(std::unique(features.begin(), features.end()), features.end());
        for (const std::string& f : features) ++ByFeature[f][v.Outcome];
        if (v.Outcome == EOutcome::RefusedOtherwise && RefusedOtherwiseSeeds.size() < 12)
            RefusedOtherwiseSeeds.push_back(seed);
        if (v.Outcome != EOutcome::Wrong) return;
        // A listing counts under each mix-up it shows, with whether it was asked about.
        const std::size_t comma = v.WrongClass.find(", ");
        const std::string asked = comma == std::string::npos ? std::string() : v.WrongClass.substr(0, comma + 2);
        ++WrongByAsking[comma == std::string::npos ? v.WrongClass : v.WrongClass.substr(0, comma)];
        std::string rest = comma == std::string::npos ? v.WrongClass : v.WrongClass.substr(comma + 2);
        for (std::size_t end = 0; !rest.empty();
             rest = end == std::string::npos ? std::string() : rest.substr(end + 2)) {
            end = rest.find("; ");
            const std::string why = asked + rest.substr(0, end);
            if (WrongByClass[why]++ == 0) FirstExample[why] = "seed " + std::to_string(seed) + ", " + Describe(l, r);
            if (Seeds[why].size() < 12) Seeds[why].push_back(seed);
        }
    }
    std::size_t Wrong() const
    {
        const auto w = ByOutcome.find(EOutcome::Wrong);
        return w == ByOutcome.end() ? 0 : w->second;
    }
    std::string Report(bool examples) const
    {
        std::string text = std::to_string(Forms) + " listings:\n";
        for (const auto& [outcome, count] : ByOutcome)
            text += "  " + std::to_string(count) + "  " + OutcomeName(outcome) + "\n";
        if (!RefusedOtherwiseSeeds.empty()) {
            text += "refused for another reason (seeds";
            for (const std::uint64_t s : RefusedOtherwiseSeeds) text += " " + std::to_string(s);
            text += ")\n";
        }
        if (WrongByClass.empty()) return text;
        text += "WRONG listings by what was asked:\n";
        for (const auto& [asking, count] : WrongByAsking) text += "  " + std::to_string(count) + "  " + asking + "\n";
        text += "WRONG by mix-up (a listing counts under each it shows):\n";
        for (const auto& [why, count] : WrongByClass) {
            text += "  " + std::to_string(count) + "  " + why + "  (seeds";
            for (const std::uint64_t s : Seeds.at(why)) text += " " + std::to_string(s);
            text += ")\n";
        }
        text += "WRONG by feature of the listing (wrong of all with the feature), most often wrong first:\n";
        std::vector<std::pair<double, std::string>> rows;
        for (const auto& [feature, counts] : ByFeature) {
            const auto w = counts.find(EOutcome::Wrong);
            if (w == counts.end()) continue;
            std::size_t all = 0;
            for (const auto& [o, n] : counts) all += n;
            rows.emplace_back(static_cast<double>(w->second) / static_cast<double>(all),
                              "  " + std::to_string(w->second) + "/" + std::to_string(all) + "  " + feature + "\n");
        }
        std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        for (const auto& row : rows) text += row.second;
        if (examples)
            for (const auto& [why, example] : FirstExample) text += "\n== " + why + "\n" + example + "\n";
        return text;
    }
};

}  // namespace lgram
