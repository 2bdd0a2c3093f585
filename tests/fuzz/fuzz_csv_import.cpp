// Fuzz target: the comma-separated station import of a survey log. The
// first byte picks the depth, azimuth and inclination columns among the
// first four fields (or asks for all at once), the second the depth unit,
// whether the file gives it, and the inclination convention; the rest are the lines. Whatever the lines, the
// check beforehand foretells the import exactly; each line is imported as
// one station or refused with its number (only the first line that is not
// blank, when it is column titles, passes unsaid, and the units row, the
// lines passed over and the blank lines above the first station), its
// refusal quoting the line's texts cut short and visible (no control
// character but the messages' own line breaks, no direction mark, nothing
// that is no UTF-8); a line that names the columns or gives units again
// under the first station is refused, with every line under it; and every station the log
// then holds lies within the import's ranges, those above the horizontal
// counted beforehand. What the first lines say
// about the columns is decided as the import window decides it: the heading
// and the units row are lines that are not blank, the picks are distinct
// and within the heading (or the first three columns), every text quoted
// from the file is cut short (the words of a heading in doubt too), and a
// depth unit is metres, feet or none.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/SurveyLogs/ImportColumns.h"
#include "core/SurveyLogs/SurveyLog.h"
#include "core/common/Convert.h"
#include "core/common/DelimitedText.h"
#include "core/common/TextEncoding.h"

namespace {

// A quoted text of the file with its quotes and "...", a byte at most an escape of four characters ("\x00").
constexpr std::size_t QuotedMost = 4 * TImportColumns::QuotedLength + 5;

// A message's text as the operator may read it: UTF-8, no control character
// but its own line breaks, no mark that turns or isolates a direction.
bool Visible(const std::string& text)
{
    if (!IsUtf8(text)) return false;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if ((c < 0x20 && c != '\r') || c == 0x7F) return false;
        const std::string_view rest = std::string_view(text).substr(at);
        if (c == 0xC2 && at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) < 0xA0) return false;
        for (const std::string_view mark :
             {"\xE2\x80\x8E", "\xE2\x80\x8F", "\xE2\x80\xAA", "\xE2\x80\xAB", "\xE2\x80\xAC", "\xE2\x80\xAD",
              "\xE2\x80\xAE", "\xE2\x81\xA6", "\xE2\x81\xA7", "\xE2\x81\xA8", "\xE2\x81\xA9", "\xD8\x9C",
              "\xE2\x80\xA8", "\xE2\x80\xA9"})
            if (rest.starts_with(mark)) return false;
    }
    return true;
}

std::vector<std::string> Lines(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += static_cast<char>(data[i]);
        }
    }
    lines.push_back(line);
    return lines;
}

// The decision on the columns of a file whose first lines are these.
TImportColumns CheckedColumns(const std::vector<std::string>& lines, int depthColumn, int azimuthColumn,
                              int inclinationColumn)
{
    const TImportColumns columns = TImportColumns::OfLines(lines);
    const int heading = columns.HeadingLine(), units = columns.UnitsLine();
    const int lineCount = static_cast<int>(lines.size());
    if (heading >= lineCount || units >= lineCount || columns.HasHeading() != (heading >= 0) ||
        columns.HasUnitsRow() != (units >= 0) || (units >= 0 && heading < 0))
        std::abort();
    for (const int line : {heading, units})
        if (line >= 0 && TImportColumns::IsBlankRow(SplitDelimited(lines[static_cast<std::size_t>(line)], ',')))
            std::abort();
    const std::size_t headingFields =
        heading >= 0 ? SplitDelimited(lines[static_cast<std::size_t>(heading)], ',').size() : 0;
    const TImportColumns::TPicks picks = columns.Picks();
    const int bound = static_cast<int>(std::max<std::size_t>(headingFields, 3));
    for (std::size_t kind = 0; kind < picks.size(); ++kind)
        if (picks[kind] < 0 || picks[kind] >= bound || picks[kind] == picks[(kind + 1) % picks.size()]) std::abort();
    if (!columns.HasHeading() && picks != TImportColumns::TPicks{0, 1, 2}) std::abort();
    // Three quoted fields and their captions; one or two quoted texts and a
    // sentence; for each pick at most the few words of its heading in doubt
    // and the heading, quoted, and a sentence.
    const TImportColumns::TPicks chosen{depthColumn, inclinationColumn, azimuthColumn};
    constexpr std::size_t DoubtMost = (TImportHeading::MostDoubts + 2) * QuotedMost + 200;
    for (const TImportColumns::TPicks& some : {picks, chosen}) {
        if (columns.PicksText(some).size() > 3 * (QuotedMost + 30) ||
            columns.Refusal(some).size() > 2 * QuotedMost + 100 ||
            columns.ReadingText(some).size() > 200 + 3 * DoubtMost)
            std::abort();
        for (const int column : some)
            if (columns.HeadingDoubt(column).size() > DoubtMost) std::abort();
        const TImportColumns::EUnit unit = columns.DepthUnit(some[0]);
        if (unit != TImportColumns::EUnit::None && unit != TImportColumns::EUnit::Metres &&
            unit != TImportColumns::EUnit::Feet)
            std::abort();
    }
    if (columns.Unnamed().size() > std::string("depth, inclination, azimuth").size()) std::abort();
    // The reading stops under the first station, never above it.
    const int stop = columns.StopLine();
    if (columns.StationsLine() > lines.size() || stop >= lineCount ||
        (stop >= 0 && (static_cast<std::size_t>(stop) <= columns.StationsLine() || stop <= heading || stop <= units)))
        std::abort();
    for (const std::string& text :
         {columns.PicksText(picks), columns.PicksText(chosen), columns.PassedText(), columns.Refusal(picks),
          columns.Refusal(chosen), columns.DepthDoubt(picks[0]), columns.ReadingTextWithDepthUnit(picks, true, false)})
        if (!Visible(text)) std::abort();
    return columns;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const int depthColumn = data[0] & 3, azimuthColumn = (data[0] >> 2) & 3, inclinationColumn = (data[0] >> 4) & 3;
    const bool metric = (data[1] & 1) != 0, dip = (data[1] & 2) != 0;
    const std::vector<std::string> lines = Lines(data + 2, size - 2);
    const TImportColumns columns = CheckedColumns(lines, depthColumn, azimuthColumn, inclinationColumn);
    const int unitsLine = columns.UnitsLine();
    const bool unitsRow = unitsLine >= 0;
    // Titles, comments and rules above the heading are passed over without a word of the creation's.
    const std::size_t passed = columns.PassedLines().size();
    const TSurveyLog::TImportUnit unit{metric, (data[1] & 4) != 0, unitsLine};

    TSurveyLog log(0, "Import");
    std::vector<std::string> checked;
    int upward = -1;
    const int willAdd =
        log.CheckImport(lines, depthColumn, azimuthColumn, inclinationColumn, unit, dip, checked, &upward);
    if (log.GetStationCount() != 0)
        std::abort();
    int count = 0;
    std::vector<std::string> refused;
    if (!log.ImportStations(lines, count, depthColumn, azimuthColumn, inclinationColumn, unit, dip, &refused))
        std::abort();
    if (count != willAdd || refused != checked || log.GetStationCount() != count)
        std::abort();
    // Blank lines above the first station are no stations, nor refused.
    std::size_t blanks = 0;
    for (std::size_t n = 0; n < std::min(columns.StationsLine(), lines.size()); ++n)
        blanks += TImportColumns::IsBlankRow(SplitDelimited(lines[n], ','));
    const std::size_t unsaid = lines.size() - static_cast<std::size_t>(count) - refused.size();
    if (count < 0 || static_cast<std::size_t>(count) + refused.size() > lines.size() ||
        unsaid > (unitsRow ? 2u : 1u) + passed + blanks)
        std::abort();
    // From a stop on, every line is refused, saying why.
    if (const int stop = columns.StopLine(); stop >= 0) {
        const std::size_t from = static_cast<std::size_t>(stop);
        if (refused.size() < lines.size() - from) std::abort();
        for (std::size_t n = from; n < lines.size(); ++n) {
            const std::string& why = refused[refused.size() - (lines.size() - n)];
            if (why.rfind("Line " + std::to_string(n + 1) + " skipped: it ", 0) != 0 ||
                why.find(" under the first station") == std::string::npos)
                std::abort();
        }
    }
    // The line that may be titles: the heading found, else the first that is
    // not blank nor passed over, the units row aside.
    std::size_t titles = 0;
    const std::vector<int>& passedLines = columns.PassedLines();
    while (titles < lines.size() &&
           (static_cast<int>(titles) == unitsLine || TImportColumns::IsBlankRow(SplitDelimited(lines[titles], ',')) ||
            std::find(passedLines.begin(), passedLines.end(), static_cast<int>(titles)) != passedLines.end()))
        ++titles;
    if (columns.HeadingLine() >= 0) titles = static_cast<std::size_t>(columns.HeadingLine());
    const std::string titlesName = "Line " + std::to_string(titles + 1) + " ";
    const std::string unitsName = "Line " + std::to_string(unitsLine + 1) + " ";
    // A refusal names its line and quotes at most two texts of it, cut short, and one more for each other value
    // of the line out of its range (two at most).
    for (const std::string& why : refused)
        if (why.rfind("Line ", 0) != 0 || why.size() > 4 * QuotedMost + 300 ||
            (unsaid == (unitsRow ? 2u : 1u) + passed + blanks && why.rfind(titlesName, 0) == 0) || !Visible(why) ||
            (unitsRow && why.rfind(unitsName, 0) == 0))
            std::abort();
    // The check foretells how many stations point above the horizontal.
    const double horizontal = InclinationToRadians(0, true, false);
    const auto stations = log.CopyStations();
    if (std::count_if(stations.begin(), stations.end(), [horizontal](const TSurveyLogStation& station) {
            return station.GetInclination() > horizontal;
        }) != upward)
        std::abort();
    const double depthLimit = metric ? TSurveyLog::ImportDepthLimit : TSurveyLog::ImportDepthLimit * 0.3048;
    for (const TSurveyLogStation& station : log.CopyStations()) {
        const double depth = station.GetDepth(), inclination = station.GetInclination(), azimuth = station.GetAzimuth();
        if (!(std::fabs(depth) <= depthLimit * (1 + 1e-12)) || !(inclination >= 0 && inclination < M_PI) ||
            !(azimuth >= 0 && azimuth < 2 * M_PI))
            std::abort();
    }

    std::ostringstream exported;
    log.ExportStations(exported, metric);
    const std::string text = exported.str();
    if (text.find("nan") != std::string::npos || text.find("inf") != std::string::npos)
        std::abort();
    return 0;
}
