#include "core/Reports/LASExport.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>
#include <utility>

#include "core/Las/LASFile.h"
#include "core/Reports/ReportColumns.h"
#include "core/Settings/DisplaySettingsEx.h"
#include "core/Settings/OffsetSettings.h"
#include "core/Settings/SettingsManager.h"
#include "core/SurveyLogs/SurveyLogs.h"
#include "core/common/TextEncoding.h"
#include "platform/Regional.h"

using namespace ReportColumnTitle;

namespace {

constexpr const char* NullValue = TLASWellSection::NullValue;
constexpr TColourRef ReportLogColour = 16777215;
constexpr std::size_t UnknownMnemonicLength = 5;

struct TLASCurve {
    std::string mnemonic;
    std::string unit;
    std::string description;
};

std::string AsciiUpper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// How the values of the inclination curve count under the display's zero
// convention; "" for the inclination from the vertical, which a LAS reader
// takes INCLIN for.
std::string DipConventionText(const TDisplaySettings& display)
{
    if (!display.IsDipConvention()) return {};
    return display.IsPositiveDown() ? "DIP FROM HORIZONTAL, POSITIVE DOWN" : "DIP FROM HORIZONTAL, NEGATIVE DOWN";
}

// The mnemonic stays INCLIN under a dip convention, so that readers keep
// their column; its description says what the numbers are.
TLASCurve LASCurveOf(const std::string& title, bool metric, bool gridAzimuth, bool offsetInclination,
                     const std::string& dipConvention)
{
    const std::string depth = DepthUnitText(metric);
    if (title == Azimuth) return {"AZIM", "DEG", gridAzimuth ? "GRID AZIMUTH" : "TRUE AZIMUTH"};
    if ((title == Inclination || title == Inclin) && !dipConvention.empty())
        return {"INCLIN", "DEG", offsetInclination ? "OFFSET " + dipConvention : dipConvention};
    if (title == Inclination || title == Inclin)
        return {"INCLIN", "DEG", offsetInclination ? "OFFSET INCLINATION" : "INCLINATION"};
    if (title == GyroTF) return {"GYROTF", "DEG", "GYRO TF"};
    if (title == GravTF) return {"GRAVTF", "DEG", "GRAV TF"};
    if (title == MeasuredDepth) return {"MD", depth, "MEASURED DEPTH"};
    if (title == TrueVerticalDepth) return {"TVD", depth, "TRUE VERTICAL DEPTH"};
    if (title == NorthSouth) return {"NS", depth, "NORTH[+]/SOUTH[-]"};
    if (title == EastWest) return {"EW", depth, "EAST[+]/WEST[-]"};
    if (title == ClosureDistance) return {"CLDIS", depth, "CLOSURE DISTANCE"};
    if (title == ClosureDirection) return {"CLDIR", "DEG", "CLOSURE DIRECTION"};
    if (title == VerticalSection) return {"VSEC", depth, "VERTICAL SECTION"};
    if (title == RightLeft) return {"RL", depth, "RIGHT[+]/LEFT[-]"};
    if (title == DoglegSeverity) return {"DLS", DoglegUnitText(metric), "DOGLEG SEVERITY"};
    if (title == CourseLength) return {"CL", depth, "COURSE LENGTH"};
    if (title == StationComment) return {"COMM", "", "STATION COMMENT"};
    if (title == AccelGx) return {"RAWGX", "", "RAW ACCEL GX"};
    if (title == AccelGy) return {"RAWGY", "", "RAW ACCEL GY"};
    if (title == AccelGz) return {"RAWGZ", "", "RAW ACCEL GZ"};
    if (title == GyroWx) return {"RAWWX", "", "RAW GYRO WX"};
    if (title == GyroWy) return {"RAWWY", "", "RAW GYRO WY"};
    if (title == GyroWz) return {"RAWWZ", "", "RAW GYRO WZ"};
    if (title == AccelMagnitude) return {"RAWGT", "", "RAW ACCEL GT"};
    if (title == HER) return {"RAWWT", "", "RAW GYRO WT"};
    if (title == DeltaAccelMagnitude) return {"DELTGT", "", "EXPECTED GT - RAW ACCEL GT"};
    if (title == DeltaHER) return {"DELTWT", "", "HORIZONTAL EARTH RATE - RAW GYRO WT"};
    return {AsciiUpper(title.substr(0, UnknownMnemonicLength)), "", title};
}

TLASCurve LASCurveOf(const std::string& title, const TSettingsManager& settings)
{
    const TOffsetSettings& offsets = settings.GetOffsetSettings();
    return LASCurveOf(title, settings.GetDisplaySettings().IsMetric(), offsets.UseGridAzimuth(),
                      offsets.UseOffsetInclination(), DipConventionText(settings.GetDisplaySettings()));
}

// A number text with '.' as its separator, without surrounding blanks;
// other texts as they are.
std::string DotDecimalText(const std::string& text)
{
    double value = 0;
    if (!qvp::TryParseDouble(text, value)) return text;
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    const auto first = std::find_if_not(text.begin(), text.end(), blank);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), blank).base();
    std::string number(first, last);
    std::replace(number.begin(), number.end(), ',', '.');
    return number;
}

// A data value: the number with '.', or the NULL value for anything else.
std::string DataValueText(const std::string& text)
{
    double value = 0;
    return qvp::TryParseDouble(text, value) ? DotDecimalText(text) : NullValue;
}

// The depth range's end: the log's own text, or, when that depth is not
// set, the shallowest (deepest) depth that is; NULL without any.
std::string DepthRangeText(const std::string& text, const TSurveyLog& log, bool deepest, bool metric, int digits)
{
    double value = 0;
    if (qvp::TryParseDouble(text, value)) return DotDecimalText(text);
    std::vector<TSurveyLogStation> stations = log.CopyStations();
    stations.push_back(log.CopyTieInStation());
    const TSurveyLogStation* chosen = nullptr;
    for (const TSurveyLogStation& station : stations) {
        if (!station.IsDepthSet()) continue;
        if (!chosen || (deepest ? station.GetDepth() > chosen->GetDepth() : station.GetDepth() < chosen->GetDepth()))
            chosen = &station;
    }
    return chosen ? DotDecimalText(chosen->GetDepthText(digits, metric, false)) : NullValue;
}

// The lines of the depth range and the NULL value keep their numbers
// whatever a header field is called.
bool IsDepthRangeDescription(const TLASFile& file, const std::string& description)
{
    for (const TLASHeader& line : file.GetWellSection().GetLines()) {
        const std::string& mnemonic = line.GetMnemonic();
        if ((mnemonic == "STRT" || mnemonic == "STOP" || mnemonic == "STEP" || mnemonic == "NULL") &&
            line.GetDescription() == description)
            return true;
    }
    return false;
}

// The most bytes of a text, and of a field's name, a message line quotes:
// an edit takes thousands of characters, and the box must fit the screen.
constexpr std::size_t QuotedBytes = 40;

// A text as a message line shows it: every control character, and each
// character a message box breaks a line at, as an escape ("\\r", "\\t",
// "\\x1B", "\\u0085", "\\u2028"), so that the line stays one line and
// shows what was typed.
std::string MessageText(std::string_view text)
{
    std::string shown;
    for (std::size_t n = 0; n < text.size(); ++n) {
        const auto byte = static_cast<unsigned char>(text[n]);
        const auto next = [&](std::size_t k) {
            return n + k < text.size() ? static_cast<unsigned char>(text[n + k]) : 0u;
        };
        if (byte == '\r') shown += "\\r";
        else if (byte == '\n') shown += "\\n";
        else if (byte == '\t') shown += "\\t";
        else if (byte < 0x20 || byte == 0x7F) shown += fmt::format("\\x{:02X}", byte);
        else if (byte == 0xC2 && next(1) >= 0x80 && next(1) <= 0x9F) {
            // U+0080 to U+009F, the second set of control characters.
            shown += fmt::format("\\u{:04X}", next(1));
            n += 1;
        } else if (byte == 0xE2 && next(1) == 0x80 && (next(2) == 0xA8 || next(2) == 0xA9)) {
            // The line and paragraph separators.
            shown += fmt::format("\\u{:04X}", 0x2028 + next(2) - 0xA8);
            n += 2;
        } else {
            shown += text[n];
        }
    }
    return shown;
}

// A text quoted for a message line from its byte `from`, cut short and
// shown as MessageText shows it.
std::string MessageQuoted(const std::string& text, std::size_t from)
{
    return "\"" + MessageText(ShortUtf8(text, QuotedBytes, from)) + "\"";
}

// Where a message line starts quoting a changed text: a little before its
// first change, so that a change far into a long text is seen.
std::size_t QuotedFrom(const std::string& given, const std::string& written)
{
    constexpr std::size_t Before = 12;
    const std::size_t same = static_cast<std::size_t>(
        std::mismatch(given.begin(), given.end(), written.begin(), written.end()).first - given.begin());
    return same + Before > QuotedBytes ? same - Before : 0;
}

// Where the comment of the station at `depth` (its text with the unit) is
// named in the message.
std::string CommentField(const std::string& depth)
{
    return depth.empty() ? "Comment of the station without a depth" : "Comment at " + depth;
}

// Each rule that changes a text, as the operator is told of it.
constexpr std::pair<unsigned, const char*> ChangeReasons[] = {
    {LASChange::Colon,
     "A colon that is not a time's (as in 08:30) is written as '\u00A6': programs reading LAS "
     "files would end the text at it."},
    {LASChange::Tilde,
     "A '~' that begins a line is written as '\u02DC': programs reading LAS files would start a "
     "new part of the file at it."},
    {LASChange::NameCharacter, "A blank, dot or colon in a short name or unit is written as '_'."},
    {LASChange::LineBreak, "A line break or tab is written as a blank."},
    {LASChange::CodePage,
     "A character the file cannot hold (it holds Western European characters only) is "
     "written as '?'."},
    {LASChange::Numbered,
     "A header field named as a line before it is written under its name and a number, so that "
     "each value keeps a line of its own."},
};

// An alteration as the operator is told of it: the field the text came
// from, and which of its texts when it is not the one typed in the field.
TLASChangedText ChangedText(const TLASAlteration& alteration)
{
    using ELASText = TLASAlteration::EText;
    TLASChangedText changed{alteration.field.empty() ? "A text" : ShortUtf8(alteration.field, QuotedBytes),
                            alteration.given, alteration.written, alteration.changes};
    // Two fields of one name are told apart by the number the later one's
    // name is written with; its renaming itself is told under its own name.
    if (alteration.number != 0 && alteration.text != ELASText::Description)
        changed.field += " " + std::to_string(alteration.number);
    switch (alteration.text) {
        case ELASText::Mnemonic: changed.field += " (short name)"; break;
        case ELASText::Unit: changed.field += " (unit)"; break;
        case ELASText::Description: changed.field += " (as named in the file)"; break;
        case ELASText::Value: break;
        case ELASText::OtherLine:
            // The line is the depth, a blank and the comment: the comment alone
            // was typed.
            changed.given.erase(0, changed.given.find(' ') + 1);
            changed.written.erase(0, changed.written.find(' ') + 1);
            break;
    }
    return changed;
}

}  // namespace

std::string DepthUnitText(bool metric) { return metric ? "M" : "FT"; }

std::string DoglegUnitText(bool metric) { return metric ? "DEG/30M" : "DEG/100FT"; }

std::vector<std::string> LASColumns(const std::vector<std::string>& displayedTitles)
{
    std::vector<std::string> columns{MeasuredDepth};
    for (const std::string& title : displayedTitles)
        if (std::find(columns.begin(), columns.end(), title) == columns.end()) columns.push_back(title);
    return columns;
}

void AddLASCurve(const std::string& title, TLASFile& file, const TSettingsManager& settings)
{
    const TLASCurve curve = LASCurveOf(title, settings);
    file.SetCurveInfo(curve.mnemonic, curve.unit, "", curve.description, "Column " + title);
}

bool FillLASData(TLASFile& file, const std::vector<std::string>& columns, const TSurveyLogs& logs,
                 const TSettingsManager& settings)
{
    TSurveyLog log(ReportLogColour, "");
    if (!logs.CopyActiveSurveyLog(log)) return false;
    const bool metric = settings.GetDisplaySettings().IsMetric();
    const int digits = settings.GetDisplaySettings().GetPrecision();

    const std::string unit = DepthUnitText(metric);
    file.SetWellInfo("STRT", unit, DepthRangeText(log.GetStartDepthText(metric, digits), log, false, metric, digits),
                     "START DEPTH");
    file.SetWellInfo("STOP", unit, DepthRangeText(log.GetEndDepthText(metric, digits), log, true, metric, digits),
                     "STOP DEPTH");
    file.SetWellInfo("STEP", unit, "0.0", "DEPTH INCREMENT");

    // Two columns on one curve (a title twice, or Inclin under its second
    // name) would give rows more values than curves: the later one is left out.
    std::vector<std::string> curveColumns;
    std::set<std::string> mnemonics, descriptions;
    for (const std::string& title : columns) {
        const TLASCurve curve = LASCurveOf(title, settings);
        if (mnemonics.count(curve.mnemonic) || descriptions.count(curve.description)) continue;
        mnemonics.insert(curve.mnemonic);
        if (!curve.description.empty()) descriptions.insert(curve.description);
        AddLASCurve(title, file, settings);
        curveColumns.push_back(title);
    }
    const bool withComments =
        std::find(curveColumns.begin(), curveColumns.end(), StationComment) != curveColumns.end();

    const auto addRow = [&](const TSurveyLogStation& station) {
        std::vector<std::string> values;
        for (const std::string& title : curveColumns) {
            // A comment is text even when it reads like a number.
            values.push_back(title == StationComment
                                 ? NullValue
                                 : DataValueText(ColumnValueText(title, metric, false, station, settings)));
        }
        file.AddLogData(values);
        const std::string comment = station.GetComment();
        if (withComments && !comment.empty())
            file.AddOtherInfo(DataValueText(station.GetDepthText(digits, metric, false)) + " " + comment,
                              CommentField(station.GetDepthText(digits, metric, true)));
    };
    addRow(log.CopyTieInStation());
    for (const TSurveyLogStation& station : log.CopyStations()) addRow(station);
    return true;
}

void FillLASParameters(TLASFile& file, const TReportSetup& setup)
{
    using namespace HeadingLabel;
    file.SetParameterInfo("CALC", "", setup.calculationMethod, "CALCULATION METHOD", CalculationMethod);
    file.SetParameterInfo("VERT", "", DotDecimalText(setup.verticalSectionPlane), "VERTICAL SECTION",
                          VerticalSectionPlane);
    if (setup.mode == EReportMode::QualityControl) {
        file.SetParameterInfo("GT", "", DotDecimalText(setup.expectedGt), "EXPECTED GT", ExpectedGt);
        file.SetParameterInfo("HER", "", DotDecimalText(setup.horizontalEarthRotation), "HORIZONTAL EARTH ROTATION",
                              HorizontalEarthRotation);
        file.SetParameterInfo("TER", "", DotDecimalText(setup.totalEarthRotation), "TOTAL EARTH ROTATION",
                              TotalEarthRotation);
    } else {
        file.SetParameterInfo("COMP", "", setup.companyName, "COMPANY", CompanyName);
        file.SetParameterInfo("TITL", "", setup.reportTitle, "REPORT TITLE", ReportTitle);
        file.SetParameterInfo("RECT", "", setup.verticalSectionReference, "VERTICAL SECTION REFERENCE",
                              VerticalSectionReference);
        file.SetParameterInfo("RREF", "", setup.rectangularCoordinatesReference, "RECTANGULAR REFERENCE COORDINATES",
                              RectangularCoordinatesReference);
    }
}

void FillLASHeadings(TLASFile& file, const TReportSetup& setup)
{
    for (const THeaderFields& panel : setup.headerPanels) {
        for (const THeaderField& field : panel) {
            const std::string description = AsciiUpper(field.name);
            if (IsDepthRangeDescription(file, description) ||
                !file.ReplaceWellInfo("", "", field.value, description, field.name))
                file.AddParameterInfo("", "", field.value, description, field.name);
        }
    }
}

void FillLASConvention(TLASFile& file, const TSettingsManager& settings)
{
    const std::string convention = DipConventionText(settings.GetDisplaySettings());
    if (!convention.empty()) file.SetParameterInfo("INCCONV", "", convention, "INCLINATION CONVENTION");
}

ELASExport CreateLASFile(const std::filesystem::path& path, const TReportSetup& setup, const TSurveyLogs& logs,
                         const TSettingsManager& settings, std::vector<TLASChangedText>* changed)
{
    TLASFile file;
    if (!FillLASData(file, LASColumns(setup.displayedTitles), logs, settings)) return ELASExport::NoActiveLog;
    FillLASParameters(file, setup);
    FillLASConvention(file, settings);
    FillLASHeadings(file, setup);
    file.Save(path);
    if (changed) {
        changed->clear();
        for (const TLASAlteration& alteration : file.Alterations()) changed->push_back(ChangedText(alteration));
    }
    return ELASExport::Written;
}

std::string LASWrittenMessage(const std::string& path, const std::vector<TLASChangedText>& changed)
{
    std::string text = "The LAS file " + MessageText(path) + " was written.";
    if (changed.empty()) return text;
    text += " " + std::to_string(changed.size()) +
            (changed.size() == 1 ? " text in it differs" : " texts in it differ") + " from what was typed:\r";
    constexpr std::size_t Shown = 8;
    unsigned changes = 0;
    for (std::size_t n = 0; n < changed.size(); ++n) {
        const TLASChangedText& c = changed[n];
        changes |= c.changes;
        if (n >= Shown) continue;
        const std::size_t from = QuotedFrom(c.given, c.written);
        text += "\r" + MessageText(c.field) + ": " + MessageQuoted(c.given, from) + " \u2192 " +
                MessageQuoted(c.written, from);
    }
    if (changed.size() > Shown) {
        const std::size_t more = changed.size() - Shown;
        text += "\r... and " + std::to_string(more) + (more == 1 ? " more text changed." : " more texts changed.");
    }
    text += "\r";
    for (const auto& [change, why] : ChangeReasons)
        if (changes & change) text += "\r" + std::string(why);
    return text;
}
