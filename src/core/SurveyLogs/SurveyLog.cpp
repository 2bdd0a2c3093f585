#include "core/SurveyLogs/SurveyLog.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <optional>

#include "core/Stations/DepthKey.h"
#include "core/SurveyLogs/ImportColumns.h"
#include "core/common/ChangeStamp.h"
#include "core/common/Convert.h"
#include "core/common/DelimitedText.h"
#include "core/common/ParallelRuns.h"
#include "platform/Regional.h"

namespace {

constexpr double RadiansPerDegree = 0.017453292519943295;
const char* const EmptyDepthText = "0.0";

bool ParseFinite(const std::string& text, double& value) { return qvp::TryParseDouble(text, value) && std::isfinite(value); }

// Files that split fields with something else than commas are common.
const char* const SeparatorHint = "; only commas separate fields.";

std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A depth field as written: its number and the unit after it, if any
// ("300", "300 ft", "91.44m").
struct TDepthText {
    std::string number;
    std::string unit;
};

TDepthText SplitDepthText(const std::string& field)
{
    const std::string text = Trimmed(field);
    const auto last = text.find_last_of("0123456789.,");
    if (last == std::string::npos) return {text, {}};
    return {text.substr(0, last + 1), std::string(TImportColumns::WithoutBlanks(text.substr(last + 1)))};
}

enum class EWrittenUnit { None, Metres, Feet, Other };

EWrittenUnit WrittenUnit(const std::string& unit)
{
    switch (TImportColumns::WrittenLengthUnit(unit)) {
        case TImportColumns::EUnit::None: return EWrittenUnit::None;
        case TImportColumns::EUnit::Metres: return EWrittenUnit::Metres;
        case TImportColumns::EUnit::Feet: return EWrittenUnit::Feet;
        default: return EWrittenUnit::Other;
    }
}

bool AllDigits(const std::string& text)
{
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// "1,500" or "-12,345": one to three digits, not led by 0, then ',' and
// three digits. The ',' reads as a decimal separator, yet in a listing it
// as often groups thousands.
bool MayGroupThousands(const std::string& number)
{
    const std::size_t start = !number.empty() && (number[0] == '-' || number[0] == '+') ? 1 : 0;
    const auto comma = number.find(',', start);
    if (comma == std::string::npos || comma - start > 3 || number.size() != comma + 4) return false;
    const std::string whole = number.substr(start, comma - start);
    return AllDigits(whole) && whole[0] != '0' && AllDigits(number.substr(comma + 1));
}

bool IsNumberText(const std::string& number)
{
    double value = 0;
    return qvp::TryParseDouble(number, value);
}

// A word rather than a value: a field whose number text (the depth's
// without its unit) is no number, with a letter; in the heading the file's
// reading found, any text that is not blank (a word of another script, "#").
bool IsColumnTitle(const std::string& field, const std::string& number, bool heading)
{
    if (IsNumberText(number)) return false;
    if (heading) return !Trimmed(field).empty();
    return std::any_of(field.begin(), field.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
}

// Whole: a limit in the other unit than the file's is said to the nearest unit.
std::string LimitText(double limit) { return std::to_string(std::llround(limit)); }

// Why the field is not a value from `low` to `high`; "" with the value when
// it is. `outside` is set when it is a number outside them.
std::string ValueReason(const std::string& name, const std::string& field, const std::string& number, double low,
                        double high, const std::string& unit, double& value, bool& outside)
{
    if (Trimmed(field).empty()) return "the " + name + " is empty.";
    if (!ParseFinite(number, value)) {
        const bool otherSeparator = field.find_first_of(";\t") != std::string::npos;
        return name + " " + TImportColumns::Quoted(field) + " is not a number" + (otherSeparator ? SeparatorHint : ".");
    }
    outside = value < low || value > high;
    if (outside)
        return name + " " + TImportColumns::Quoted(field) + " is outside " + LimitText(low) + " to " + LimitText(high) +
               unit;
    return {};
}

// Why the depth field is not a depth the import takes; "" with the depth in
// metres when it is. A unit written in the field is honoured (m or ft) or
// refused; the range is the file's unit's. `unitSource` names the line that
// gave the file's unit ("the heading", "line 2").
std::string DepthReason(const std::string& field, TSurveyLog::TImportUnit fileUnit, const std::string& unitSource,
                        double& metres, bool& outside)
{
    const TDepthText text = SplitDepthText(field);
    const EWrittenUnit written = WrittenUnit(text.unit);
    // Words before the unit are no number in it ("Azimuths ... Convergence 1.5 deg"): said as no number below.
    if (written == EWrittenUnit::Other && IsNumberText(text.number))
        return "depth " + TImportColumns::Quoted(field) + " is in " + TImportColumns::Quoted(text.unit) +
               ", which cannot be read: only m and ft.";
    const bool metric = written == EWrittenUnit::None ? fileUnit.Metric : written == EWrittenUnit::Metres;
    if (fileUnit.FromFile && metric != fileUnit.Metric)
        return "depth " + TImportColumns::Quoted(field) + " is in " + (metric ? "metres" : "feet") + ", but " +
               unitSource + " gives the depths in " + (fileUnit.Metric ? "metres." : "feet.");
    if (MayGroupThousands(text.number)) {
        std::string grouped = text.number, decimal = text.number;
        grouped.erase(grouped.find(','), 1);
        decimal[decimal.find(',')] = '.';
        return "depth " + TImportColumns::Quoted(field) + " may mean " + grouped + " or " + decimal +
               "; write it without the ',' or with a '.'.";
    }
    double limit = TSurveyLog::ImportDepthLimit;
    if (metric != fileUnit.Metric) limit = metric ? ToMetres(limit, false) : FromMetres(limit, false);
    double value = 0;
    std::string why = ValueReason("depth", field, text.number, -limit, limit, metric ? " m." : " ft.", value, outside);
    if (why.empty()) metres = ToMetres(value, metric);
    return why;
}

// The inclination from the vertical, or the dip from the horizontal; a
// station holds inclinations below 180 degrees only, so straight up is
// refused rather than stored as straight down: outside what it holds.
std::string InclinationReason(const std::string& field, bool dip, bool positiveDown, double& value, bool& outside)
{
    const std::string name = dip ? "dip" : "inclination";
    const double low = dip ? -90 : 0;
    std::string why = ValueReason(name, field, field, low, low + 180, " degrees.", value, outside);
    const double up = dip && positiveDown ? low : low + 180;
    if (why.empty() && value == up) outside = true;
    if (why.empty() && outside)
        why = name + " " + TImportColumns::Quoted(field) + " points straight up, which a station cannot hold.";
    return why;
}

// Whether the log's station at a line's depth has the line's angles, said
// after "... is already in the log". The same to the last digit a file
// this program exports writes (0.001 degree) is the same.
std::string HeldAnglesText(const TSurveyLogStation& held, const TSurveyLogStation& line, bool dip, bool positiveDown)
{
    constexpr double SameDegrees = 0.0005 + 1e-9;
    const double azimuth = std::fabs(held.GetAzimuth() - line.GetAzimuth()) * Convert::DegreesPerRadian;
    const double inclination = std::fabs(held.GetInclination() - line.GetInclination()) * Convert::DegreesPerRadian;
    if (std::min(azimuth, 360 - azimuth) <= SameDegrees && inclination <= SameDegrees)
        return ", with the same azimuth and " + std::string(dip ? "dip." : "inclination.");
    double shown = RadToDegRounded(held.GetInclination(), 3) - (dip ? Convert::QuarterTurnDegrees : 0);
    if (dip && positiveDown) shown = -shown;
    return ", with azimuth " + FloatGeneralText(RadToDegRounded(held.GetAzimuth(), 3)) + " and " +
           (dip ? "dip " : "inclination ") + FloatGeneralText(shown) + " degrees; an import does not replace it.";
}

// The lines that are no station nor titles: the units row, and those
// passed over above the stations (in ascending order).
bool IsPassedLine(const std::vector<int>& passed, int unitsLine, std::size_t line)
{
    return static_cast<int>(line) == unitsLine ||
           std::binary_search(passed.begin(), passed.end(), static_cast<int>(line));
}

// The first line that is not blank, the lines passed over aside: the one
// that may be column titles; lines.size() when there is none.
std::size_t TitlesLine(const std::vector<std::string>& lines, const std::vector<int>& passed, int unitsLine)
{
    for (std::size_t n = 0; n < lines.size(); ++n)
        if (!IsPassedLine(passed, unitsLine, n) && !TImportColumns::IsBlankRow(SplitDelimited(lines[n], ','))) return n;
    return lines.size();
}

// The fields of a line up to the last that holds something: empty fields
// after it (a spreadsheet's trailing commas, the import table's cells right
// of a shorter line) hold no value.
std::size_t FilledFields(const std::vector<std::string>& fields)
{
    std::size_t count = fields.size();
    while (count > 0 && Trimmed(fields[count - 1]).empty()) --count;
    return count;
}

// Why a line lacks a picked column: empty, separated by something other
// than commas, or simply short.
std::string MissingColumnReason(const std::string& line, std::size_t fields, int needed)
{
    if (Trimmed(line).empty()) return "it is empty.";
    const std::string missing = "column " + std::to_string(needed + 1) + " is missing";
    // "30;1,5;45" splits at its decimal comma: the hint whatever the count.
    const char* const end = line.find_first_of(";\t") != std::string::npos ? SeparatorHint : ".";
    return "it has " + std::to_string(fields) + (fields == 1 ? " field, " : " fields, ") + missing + end;
}

}  // namespace

TSurveyLog::TSurveyLog(TColourRef colour, const std::string& name) : origin_(NextChangeStamp()), changesSince_(0)
{
    settings_.SetSurveyColour(colour);
    settings_.SetSurveyName(name);
    TSurveyLogStation origin(0, 0, 0);
    origin.SetPosition(0, 0, 0, 0, 0);
    settings_.SetTieIn(origin);
}

TSurveyLog::TSurveyLog(const TSurveyLog& other) : TSurveyLog(other, TMXLock(other.logLock_)) {}

TSurveyLog::TSurveyLog(const TSurveyLog& other, const TMXLock&)
    : TDataChangeTracker(other), origin_(NextChangeStamp()), changesSince_(0)
{
    settings_ = other.settings_;
    settings_.TieIn().CopyDistancesFrom(other.settings_.TieIn());
    for (const auto& [key, station] : other.stations_) {
        auto it = stations_.emplace_hint(stations_.end(), key, station);
        it->second.CopyDistancesFrom(station);
    }
}

TSurveyLog& TSurveyLog::operator=(const TSurveyLog& other)
{
    if (this == &other) return *this;
    TSurveyLog copy(other);
    TMXLock guard(logLock_);
    TDataChangeTracker::operator=(copy);
    settings_ = copy.settings_;
    settings_.TieIn().CopyDistancesFrom(copy.settings_.TieIn());
    stations_ = std::move(copy.stations_);
    columns_ = TSurveyLogColumns();
    index_.reset();
    // Other stations now: no copy of the old ones may lend this log a block.
    origin_ = NextChangeStamp();
    changes_.clear();
    changesSince_ = 0;
    return *this;
}

bool TSurveyLog::InsertNew(int key, TSurveyLogStation station)
{
    station.SetIndex(static_cast<std::uint32_t>(key));
    if (!stations_.emplace(key, std::move(station)).second) return false;
    columns_.ChangedFrom(key);
    return true;
}

TSurveyLogStation* TSurveyLog::FindStation(int key)
{
    const auto it = stations_.find(key);
    return it == stations_.end() ? nullptr : &it->second;
}

bool TSurveyLog::ReadJson(const TJson& object, std::int32_t firstFreeNumber, std::vector<TStationMap>* readApart)
{
    TMXLock guard(logLock_);
    std::int32_t next = firstFreeNumber;
    const std::string name = settings_.GetSurveyName();
    const auto array = object.find("Selected Stations");
    if (array != object.end() && array->is_array()) {
        // Each station's node moves from its block to its depth's key.
        std::vector<TStationMap> none;
        for (TStationMap& block : readApart ? *readApart : none) {
            while (!block.empty()) {
                auto node = block.extract(block.begin());
                TSurveyLogStation& station = node.mapped();
                const int key = static_cast<int>(station.GetIndex());
                if (station.GetStationNumber() < next) station.SetStationNumber(next++);
                if (stations_.count(key)) continue;
                if (station.GetSurveyName() != name) station.SetSurveyName(name);
                node.key() = key;
                stations_.insert(std::move(node));
                columns_.ChangedFrom(key);
            }
        }
        if (readApart) readApart->clear();
        for (const TJson& element : *array) {
            if (!element.is_object()) continue;
            const int key = DepthKey(JsonReadDouble("Depth", &element));
            std::int32_t number = JsonReadInt("Station Number", &element);
            if (number < next) number = next++;
            if (stations_.count(key)) continue;
            stations_.emplace(key, TSurveyLogStation(element, name, number, static_cast<std::uint32_t>(key)));
            columns_.ChangedFrom(key);
        }
    }
    settings_.ReadJson(object);
    Recalculate();
    return true;
}

void TSurveyLog::WriteJson(TJson& object) const
{
    TJson array = TJson::array();
    TJson settings = TJson::object();
    WriteJsonPieces([&array](TJson&& element) { array.push_back(std::move(element)); }, settings);
    // The list first: the file's order.
    object["Selected Stations"] = std::move(array);
    for (auto& [key, value] : settings.items()) object[key] = std::move(value);
}

void TSurveyLog::WriteJsonPieces(const std::function<void(TJson&& element)>& station, TJson& rest) const
{
    TMXLock guard(logLock_);
    for (const auto& entry : stations_) {
        TJson element = TJson::object();
        entry.second.WriteJson(element);
        station(std::move(element));
    }
    settings_.WriteJson(rest);
}

void TSurveyLog::HashJsonPieces(const std::function<void(std::size_t element)>& station, TJson& rest) const
{
    TMXLock guard(logLock_);
    // Each station's hash is its own affair; they are told in key order.
    std::vector<const TSurveyLogStation*> each;
    each.reserve(stations_.size());
    for (const auto& entry : stations_) each.push_back(&entry.second);
    std::vector<std::size_t> hashes(each.size());
    RunInParallel(each.size(), ParallelRun, [&](std::size_t first, std::size_t last) {
        for (std::size_t k = first; k < last; ++k) hashes[k] = each[k]->JsonHash();
    });
    for (const std::size_t hash : hashes) station(hash);
    settings_.WriteJson(rest);
}

std::vector<std::pair<int, TSurveyLogStation>> TSurveyLog::ReadImportLines(
    const std::vector<std::string>& lines, int depthColumn, int azimuthColumn, int inclinationColumn, TImportUnit unit,
    bool dipConvention, std::vector<std::string>* refused, std::vector<TOutsideValue>* outside) const
{
    const auto refuse = [refused](std::size_t line, const std::string& why) {
        if (refused) refused->push_back("Line " + std::to_string(line + 1) + " skipped: " + why);
    };
    const int needed = std::max({depthColumn, azimuthColumn, inclinationColumn});
    const bool picked = depthColumn >= 0 && azimuthColumn >= 0 && inclinationColumn >= 0;
    const TSurveyLogStation& tieIn = settings_.TieIn();
    const int tieInKey = DepthKey(tieIn.GetDepth());
    std::vector<std::pair<int, TSurveyLogStation>> stations;
    // A station is copied, not moved (it holds its locks): room for every line
    // spares the copies of each growth.
    stations.reserve(lines.size());
    // The line that took each depth.
    std::map<int, std::size_t> taken;
    std::optional<TImportColumns> own;
    const TImportColumns& file = unit.Columns ? *unit.Columns : own.emplace(TImportColumns::OfLines(lines));
    // The line that gave the depths of the file their unit: the heading, unless the units row did.
    const std::string unitSource = !unit.FromFile                         ? ""
                                   : file.UnitSource(depthColumn).empty() ? "the heading"
                                                                          : file.UnitSource(depthColumn);
    // The heading the file's reading found is the column titles, in whatever
    // words or script it is written; without one, the first line of words.
    const bool headed = file.HeadingLine() >= 0 && file.HeadingLine() != file.UnitsLine();
    const std::size_t titles =
        headed ? static_cast<std::size_t>(file.HeadingLine()) : TitlesLine(lines, file.PassedLines(), unit.UnitsLine);
    // The fields the column titles fill, once the titles line is found to be
    // them; none without titles.
    std::size_t titled = 0;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        if (IsPassedLine(file.PassedLines(), unit.UnitsLine, n)) continue;
        const std::vector<std::string> fields = SplitDelimited(lines[n], ',');
        // A blank line above the stations is no station, nor one skipped.
        if (n < file.StationsLine() && TImportColumns::IsBlankRow(fields)) continue;
        if (const std::string stop = file.StopReason(n); !stop.empty()) {
            refuse(n, stop);
            continue;
        }
        if (!picked) {
            refuse(n, "a column is not picked.");
            continue;
        }
        // A line wider than its titles has a ',' the file did not mean as a
        // separator, most likely a decimal comma: every value after it would
        // be read from the next column.
        if (const std::size_t filled = FilledFields(fields); titled > 0 && filled > titled) {
            refuse(n, "it has " + std::to_string(filled) + " fields but the heading names " + std::to_string(titled) +
                          "; is there a ',' inside a number?");
            continue;
        }
        if (static_cast<std::size_t>(needed) >= fields.size()) {
            refuse(n, MissingColumnReason(lines[n], fields.size(), needed));
            continue;
        }
        const std::string& depthField = fields[static_cast<std::size_t>(depthColumn)];
        const std::string& azimuthField = fields[static_cast<std::size_t>(azimuthColumn)];
        const std::string& inclinationField = fields[static_cast<std::size_t>(inclinationColumn)];
        const std::string depthNumber = SplitDepthText(depthField).number;
        const bool titlesLine = n == titles && IsColumnTitle(depthField, depthNumber, headed) &&
                                IsColumnTitle(azimuthField, azimuthField, headed) &&
                                IsColumnTitle(inclinationField, inclinationField, headed);
        if (titlesLine) {
            titled = FilledFields(fields);
            continue;
        }
        // A unit written on a depth counts whether or not its line is taken:
        // the file wrote it for the bare ones too.
        if (unit.Written) CountWrittenDepth(depthField, *unit.Written);
        // Each value within what a borehole can be, in the file's own unit
        // and inclination convention.
        double metres = 0, azimuth = 0, inclination = 0;
        bool beyond = false;
        int kind = DepthKind;
        std::string why = DepthReason(depthField, unit, unitSource, metres, beyond);
        if (why.empty()) {
            kind = AzimuthKind;
            why = ValueReason("azimuth", azimuthField, azimuthField, 0, 360, " degrees.", azimuth, beyond);
        }
        if (why.empty()) {
            kind = InclinationKind;
            why = InclinationReason(inclinationField, dipConvention, unit.DipPositiveDown, inclination, beyond);
        }
        if (!why.empty()) {
            if (beyond && outside) outside->push_back({n, kind});
            // The values after the first refused are weighed too, and said: each column whose values are out of
            // its kind's range may hold another kind, not only the first one read.
            const auto alsoOutside = [&](int laterKind, const std::string& laterWhy, bool laterBeyond) {
                if (!laterBeyond || laterWhy.empty()) return;
                if (outside) outside->push_back({n, laterKind});
                why += " " + std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(laterWhy[0])))) +
                       laterWhy.substr(1);
            };
            double unused = 0;
            bool later = false;
            if (kind == DepthKind) {
                const std::string laterWhy =
                    ValueReason("azimuth", azimuthField, azimuthField, 0, 360, " degrees.", unused, later);
                alsoOutside(AzimuthKind, laterWhy, later);
            }
            if (kind != InclinationKind) {
                later = false;
                const std::string laterWhy =
                    InclinationReason(inclinationField, dipConvention, unit.DipPositiveDown, unused, later);
                alsoOutside(InclinationKind, laterWhy, later);
            }
            refuse(n, why);
            continue;
        }
        const auto station = [&] {
            return TSurveyLogStation(metres, InclinationToRadians(inclination, dipConvention, unit.DipPositiveDown),
                                     azimuth * RadiansPerDegree);
        };
        // A depth is taken once: by the tie-in, a station of the log or an
        // earlier line; the first keeps it. The log's own come first: a depth
        // they hold is never one a line took.
        const int key = DepthKey(metres);
        if (const auto held = stations_.find(key); key == tieInKey || held != stations_.end()) {
            const bool isTieIn = key == tieInKey;
            refuse(n,
                   (isTieIn ? "the tie-in at depth " : "a station at depth ") + LengthText(metres, 3, true, true, 8) +
                       " is already in the log" +
                       HeldAnglesText(isTieIn ? tieIn : held->second, station(), dipConvention, unit.DipPositiveDown));
            continue;
        }
        if (const auto [earlier, first] = taken.try_emplace(key, n); !first) {
            refuse(n, "line " + std::to_string(earlier->second + 1) + " has the same depth, " +
                          LengthText(metres, 3, true, true, 8) + ".");
            continue;
        }
        stations.emplace_back(key, station());
    }
    return stations;
}

void TSurveyLog::CountWrittenDepth(const std::string& field, TImportDepthsWritten& written)
{
    const TDepthText text = SplitDepthText(field);
    // A word, or a remark under the stations, is no depth.
    if (!IsNumberText(text.number)) return;
    const EWrittenUnit unit = WrittenUnit(text.unit);
    const auto keep = [&field](std::string& example) {
        if (example.empty()) example = Trimmed(field);
    };
    if (unit == EWrittenUnit::Metres || unit == EWrittenUnit::Feet) {
        ++(unit == EWrittenUnit::Metres ? written.metres : written.feet);
        keep(written.first);
        keep(unit == EWrittenUnit::Metres ? written.firstMetres : written.firstFeet);
    } else if (unit == EWrittenUnit::Other) {
        ++written.other;
        keep(written.firstOther);
    } else {
        ++written.bare;
        keep(written.firstBare);
    }
}

bool TSurveyLog::ImportStations(const std::vector<std::string>& lines, int& count, int depthColumn, int azimuthColumn,
                                int inclinationColumn, TImportUnit unit, bool dipConvention,
                                std::vector<std::string>* refused)
{
    TMXLock guard(logLock_);
    for (auto& [key, station] :
         ReadImportLines(lines, depthColumn, azimuthColumn, inclinationColumn, unit, dipConvention, refused, nullptr))
        if (InsertNew(key, std::move(station))) ++count;
    Recalculate();
    MarkChanged();
    return true;
}

int TSurveyLog::CheckImport(const std::vector<std::string>& lines, int depthColumn, int azimuthColumn,
                            int inclinationColumn, TImportUnit unit, bool dipConvention,
                            std::vector<std::string>& refused, int* upward, std::vector<TOutsideValue>* outside) const
{
    TMXLock guard(logLock_);
    const auto stations =
        ReadImportLines(lines, depthColumn, azimuthColumn, inclinationColumn, unit, dipConvention, &refused, outside);
    // Above the horizontal: steeper than a dip of 0 from below.
    const double horizontal = InclinationToRadians(0, true, false);
    if (upward)
        *upward = static_cast<int>(std::count_if(stations.begin(), stations.end(), [horizontal](const auto& keyed) {
            return keyed.second.GetInclination() > horizontal;
        }));
    return static_cast<int>(stations.size());
}

void TSurveyLog::ExportStations(std::ostream& out, bool metric) const
{
    TMXLock guard(logLock_);
    for (const auto& [key, station] : stations_) station.WriteExportLine(out, metric);
}

bool TSurveyLog::AddStation(const TSurveyLogStation& station)
{
    const int key = DepthKey(station.GetDepth());
    TMXLock guard(logLock_);
    RemoveStation(key);
    TSurveyLogStation copy(station);
    copy.SetSurveyName(settings_.GetSurveyName());
    InsertNew(key, std::move(copy));
    MarkChangedFrom(key);
    return true;
}

bool TSurveyLog::RemoveStation(int key)
{
    TMXLock guard(logLock_);
    if (stations_.erase(key) == 0) return false;
    columns_.ChangedFrom(key);
    MarkChangedFrom(key);
    return true;
}

bool TSurveyLog::SetStationDepth(int key, double depth)
{
    TMXLock guard(logLock_);
    const auto it = stations_.find(key);
    if (it == stations_.end()) return false;
    it->second.SetDepth(depth);
    const int newKey = DepthKey(depth);
    columns_.ChangedFrom(std::min(key, newKey));
    if (newKey != key) {
        TSurveyLogStation moved(it->second);
        moved.CopyDistancesFrom(it->second);
        moved.SetIndex(static_cast<std::uint32_t>(newKey));
        stations_.erase(it);
        auto& target = stations_[newKey];
        target = moved;
        target.CopyDistancesFrom(moved);
    }
    MarkChangedFrom(std::min(key, newKey));
    return true;
}

bool TSurveyLog::SetManualAzimuth(int key, double azimuth)
{
    TMXLock guard(logLock_);
    TSurveyLogStation* station = FindStation(key);
    if (!station) return false;
    station->SetManualAzimuth(azimuth);
    columns_.ChangedFrom(key);
    MarkChangedFrom(key);
    return true;
}

bool TSurveyLog::SetManualInclination(int key, double inclination)
{
    TMXLock guard(logLock_);
    TSurveyLogStation* station = FindStation(key);
    if (!station) return false;
    station->SetManualInclination(inclination);
    columns_.ChangedFrom(key);
    MarkChangedFrom(key);
    return true;
}

bool TSurveyLog::SetComment(int key, const std::string& comment)
{
    TMXLock guard(logLock_);
    TSurveyLogStation* station = FindStation(key);
    if (!station) return false;
    station->SetComment(comment);
    MarkChangedFrom(key);
    return true;
}

int TSurveyLog::GetStationCount() const
{
    TMXLock guard(logLock_);
    return static_cast<int>(stations_.size());
}

bool TSurveyLog::GetStationNearDepth(double depth, double tolerance, TSurveyLogStation& station) const
{
    TMXLock guard(logLock_);
    const TSurveyLogStation& tieIn = settings_.TieIn();
    const TSurveyLogStation* first = &tieIn;
    const TSurveyLogStation* second = nullptr;
    const auto after = stations_.upper_bound(DepthKey(depth));
    if (stations_.empty()) {
        first = &tieIn;
    } else if (after == stations_.end()) {
        first = &std::prev(after)->second;
        second = &tieIn;
    } else if (after == stations_.begin()) {
        first = &after->second;
        second = &tieIn;
    } else {
        first = &after->second;
        second = &std::prev(after)->second;
    }
    const TSurveyLogStation* chosen = first;
    if (second && std::fabs(second->GetDepth() - depth) < std::fabs(first->GetDepth() - depth)) chosen = second;
    station = *chosen;
    return std::fabs(depth - chosen->GetDepth()) <= tolerance;
}

bool TSurveyLog::CopyStation(int key, TSurveyLogStation& station) const
{
    TMXLock guard(logLock_);
    const auto it = stations_.find(key);
    if (it == stations_.end()) return false;
    station = it->second;
    station.CopyDistancesFrom(it->second);
    return true;
}

void TSurveyLog::EditTieIn(const std::function<void(TSurveyLogTieIn& tieIn)>& edit)
{
    TMXLock guard(logLock_);
    edit(settings_.TieIn());
    MarkChanged();
}

std::vector<TSurveyLogStation> TSurveyLog::CopyStations() const
{
    TMXLock guard(logLock_);
    std::vector<TSurveyLogStation> out;
    out.reserve(stations_.size());
    for (const auto& [key, station] : stations_) {
        out.push_back(station);
        out.back().CopyDistancesFrom(station);
    }
    return out;
}

void TSurveyLog::SetSettings(const TSurveyLogStation& tieInSource, double verticalSectionPlane, std::uint16_t method,
                             std::uint16_t logType, double minimumDistanceThreshold, double holeRadius,
                             TColourRef colour)
{
    TMXLock guard(logLock_);
    settings_.Setup(tieInSource, verticalSectionPlane, method, logType, minimumDistanceThreshold, holeRadius, colour);
    Recalculate();
    MarkChanged();
}

TSurveyLogSettings TSurveyLog::CopySettings() const
{
    TMXLock guard(logLock_);
    return settings_;
}

void TSurveyLog::SetSurveyName(const std::string& name)
{
    TMXLock guard(logLock_);
    settings_.SetSurveyName(name);
    MarkChanged();
}

bool TSurveyLog::Recalculate(int fromKey)
{
    TMXLock guard(logLock_);
    // Over the log's arrays: the stations are read only where they changed
    // and written only where their results did.
    columns_.Refresh(stations_);
    columns_.Recalculate(fromKey, settings_.TieIn(), TSurveyLogStation::MethodOf(settings_.GetCalculationMethod()),
                         settings_.GetVerticalSectionPlane());
    // The stations above `fromKey` keep what they held.
    MarkChangedFrom(fromKey);
    return true;
}

void TSurveyLog::ComputeCollisionDistances(const TSurveyLog& other, int fromKey)
{
    TMXLock guard(logLock_);
    TMXLock otherGuard(other.logLock_);
    const std::string name = other.settings_.GetSurveyName();
    const double threshold = other.GetMinDistanceThreshold();
    const TStationIndex& index = other.StationIndex();
    // Each station's nearest is its own affair: a whole log (a survey file
    // loaded) is spread over the CPUs.
    std::vector<TSurveyLogStation*> stations;
    for (auto it = stations_.lower_bound(fromKey); it != stations_.end(); ++it) stations.push_back(&it->second);
    RunInParallel(stations.size(), ParallelRun, [&](std::size_t first, std::size_t last) {
        for (std::size_t k = first; k < last; ++k) stations[k]->AddNearestCollisionDistance(name, index, threshold);
    });
    MarkDistancesChangedFrom(fromKey);
}

void TSurveyLog::ComputePlanDistances(TSurveyLog& other, int fromKey)
{
    TMXLock guard(logLock_);
    TMXLock otherGuard(other.logLock_);
    const std::string ownName = settings_.GetSurveyName();
    const std::string name = other.settings_.GetSurveyName();
    const double threshold = other.GetMinDistanceThreshold();
    const TStationIndex& index = other.StationIndex();
    // The plan's stations take the entries: the first of them changed is
    // marked on the plan too.
    std::optional<int> planFrom;
    for (auto it = stations_.lower_bound(fromKey); it != stations_.end(); ++it) {
        const std::optional<int> key = it->second.AddNearestPlanDistance(ownName, name, other.stations_,
                                                                         other.settings_.TieIn(), index, threshold);
        if (key) planFrom = std::min(planFrom.value_or(INT_MAX), *key);
    }
    MarkDistancesChangedFrom(fromKey);
    if (planFrom) other.MarkDistancesChangedFrom(*planFrom);
}

void TSurveyLog::MarkChanged() { MarkChangedFrom(INT_MIN); }

void TSurveyLog::MarkChangedFrom(int fromKey)
{
    TMXLock guard(logLock_);
    index_.reset();
    TDataChangeTracker::MarkChanged();
    RecordChange(fromKey);
}

void TSurveyLog::MarkDistancesChangedFrom(int fromKey)
{
    TMXLock guard(logLock_);
    TDataChangeTracker::MarkChanged();
    RecordChange(fromKey);
}

void TSurveyLog::RecordChange(int fromKey)
{
    const std::uint64_t stamp = GetLastChangeStamp();
    // A change from the latest one's first key merges into it (a copy taken
    // between the two would take the same stations again either way).
    if (!changes_.empty() && fromKey == changes_.back().fromKey) {
        changes_.back().stamp = stamp;
        return;
    }
    changes_.push_back({stamp, fromKey});
    if (changes_.size() > KeptChanges) {
        changesSince_ = changes_.front().stamp;
        changes_.erase(changes_.begin());
    }
}

int TSurveyLog::ChangedFromSince(std::uint64_t stamp) const
{
    TMXLock guard(logLock_);
    // A change marked past RecordChange, or one older than the changes
    // kept, could have touched any station.
    if (changes_.empty() || changes_.back().stamp != GetLastChangeStamp() || stamp < changesSince_) return INT_MIN;
    int from = INT_MAX;
    for (auto it = changes_.rbegin(); it != changes_.rend() && it->stamp > stamp; ++it)
        from = std::min(from, it->fromKey);
    return from;
}

TSurveyLogCopy TSurveyLog::Copy(const TSurveyLogCopy* previous) const
{
    TMXLock guard(logLock_);
    const std::uint64_t stamp = GetLastChangeStamp();
    const bool same = previous && previous->GetOrigin() == origin_;
    if (same && previous->GetLastChangeStamp() == stamp) return *previous;
    const int changedFrom = same ? ChangedFromSince(previous->GetLastChangeStamp()) : INT_MIN;
    return TSurveyLogCopy(origin_, stamp, settings_, stations_, same ? previous : nullptr, changedFrom);
}

const TStationIndex& TSurveyLog::StationIndex() const
{
    TMXLock guard(logLock_);
    if (!index_) {
        std::vector<TStationIndex::TPoint> points;
        points.reserve(stations_.size() + 1);
        for (const auto& [key, station] : stations_) points.push_back({station.GetCoordinates(), &station, false});
        points.push_back({settings_.TieIn().GetCoordinates(), &settings_.TieIn(), true});
        index_ = std::make_shared<const TStationIndex>(std::move(points));
    }
    return *index_;
}

void TSurveyLog::ClearDistances()
{
    TMXLock guard(logLock_);
    std::optional<int> from;
    if (settings_.TieIn().ClearDistances()) from = INT_MAX;
    for (auto& [key, station] : stations_)
        if (station.ClearDistances()) from = std::min(from.value_or(INT_MAX), key);
    if (from) MarkDistancesChangedFrom(*from);
}

void TSurveyLog::ClearDistancesFrom(int fromKey)
{
    TMXLock guard(logLock_);
    std::optional<int> from;
    for (auto it = stations_.lower_bound(fromKey); it != stations_.end(); ++it)
        if (it->second.ClearDistances() && !from) from = it->first;
    if (from) MarkDistancesChangedFrom(*from);
}

void TSurveyLog::RemovePlanEntriesOf(const std::string& logName, int fromKey)
{
    TMXLock guard(logLock_);
    std::optional<int> from;
    if (settings_.TieIn().RemovePlanEntries(logName, fromKey)) from = INT_MAX;
    for (auto& [key, station] : stations_)
        if (station.RemovePlanEntries(logName, fromKey)) from = std::min(from.value_or(INT_MAX), key);
    if (from) MarkDistancesChangedFrom(*from);
}

std::string TSurveyLog::GetSurveyName() const
{
    TMXLock guard(logLock_);
    return settings_.GetSurveyName();
}

std::string TSurveyLog::GetCalculationMethodName() const { return settings_.GetCalculationMethodName(); }

std::uint16_t TSurveyLog::GetSurveyLogType() const
{
    TMXLock guard(logLock_);
    return settings_.GetSurveyLogType();
}

std::uint16_t TSurveyLog::GetLogType() const { return GetSurveyLogType(); }

bool TSurveyLog::IsActiveSurvey() const { return GetSurveyLogType() == TSurveyLogSettings::ActiveSurvey; }

bool TSurveyLog::IsCollisionDetectSurvey() const
{
    return GetSurveyLogType() == TSurveyLogSettings::CollisionDetectSurvey;
}

bool TSurveyLog::IsProposedPlan() const { return GetSurveyLogType() == TSurveyLogSettings::ProposedPlan; }

double TSurveyLog::GetHoleRadius() const
{
    TMXLock guard(logLock_);
    return settings_.GetHoleRadius();
}

TColourRef TSurveyLog::GetSurveyColour() const
{
    TMXLock guard(logLock_);
    return settings_.GetSurveyColour();
}

double TSurveyLog::GetMinDistanceThreshold() const
{
    TMXLock guard(logLock_);
    return settings_.GetMinDistanceThresholds().totalDistance;
}

void TSurveyLog::VisitStations(
    const std::function<void(const TSurveyLogStation& station, int key, bool isTieIn)>& visit) const
{
    TMXLock guard(logLock_);
    visit(settings_.TieIn(), 0, true);
    for (const auto& [key, station] : stations_) visit(station, key, false);
}

TSurveyLogTieIn TSurveyLog::CopyTieInStation() const
{
    TMXLock guard(logLock_);
    return settings_.CopyTieInStation();
}

double TSurveyLog::GetFirstStationDepth() const
{
    TMXLock guard(logLock_);
    if (stations_.empty()) return settings_.TieIn().GetDepth();
    return stations_.begin()->second.GetDepth();
}

double TSurveyLog::GetNextStationDepth(double depth) const
{
    TMXLock guard(logLock_);
    if (stations_.empty()) return settings_.TieIn().GetDepth();
    const auto it = stations_.find(DepthKey(depth));
    if (it == stations_.end()) return stations_.begin()->second.GetDepth();
    const auto next = std::next(it);
    return next == stations_.end() ? it->second.GetDepth() : next->second.GetDepth();
}

double TSurveyLog::GetPreviousStationDepth(double depth) const
{
    TMXLock guard(logLock_);
    const double tieInDepth = settings_.TieIn().GetDepth();
    if (stations_.empty()) return tieInDepth;
    const auto it = stations_.find(DepthKey(depth));
    if (it == stations_.end()) {
        const double first = stations_.begin()->second.GetDepth();
        return first > depth ? tieInDepth : first;
    }
    if (it == stations_.begin()) return tieInDepth;
    return std::prev(it)->second.GetDepth();
}

std::string TSurveyLog::GetStartDepthText(bool metric, int digits) const
{
    TMXLock guard(logLock_);
    if (stations_.empty()) return EmptyDepthText;
    const TSurveyLogStation& first = stations_.begin()->second;
    const TSurveyLogStation& tieIn = settings_.TieIn();
    return (tieIn.GetDepth() < first.GetDepth() ? tieIn : first).GetDepthText(digits, metric, false);
}

std::string TSurveyLog::GetEndDepthText(bool metric, int digits) const
{
    TMXLock guard(logLock_);
    if (stations_.empty()) return EmptyDepthText;
    const TSurveyLogStation& first = stations_.begin()->second;
    const TSurveyLogStation& tieIn = settings_.TieIn();
    return (tieIn.GetDepth() > first.GetDepth() ? tieIn : stations_.rbegin()->second).GetDepthText(digits, metric,
                                                                                                    false);
}
