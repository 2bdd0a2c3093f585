/*
 * Reads LAS text in one pass over its lines, ending a header value at the first colon that two
 * digits do not follow. ReadLasLasioRule keeps the current section in `letter` and `read`, and
 * passes header lines to SplitAtValueColon, which finds the end of the value with ValueColon.
 * LasReadCutShort uses the same ValueColon on the stored lines, so its report matches how they
 * were split.
 */
#include "tests/support/LasioRuleLasReader.h"

#include <cctype>
#include <sstream>

namespace lasread {

namespace {

std::string TrimmedText(const std::string& s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

std::vector<std::string> LinesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The first colon from `from` that ends a value. Of lasio's time rule this
// models exactly one part: a colon followed by two digits is taken as a
// time's and read into the value ("08:30", "12:30:05"), whatever stands
// before it; any other colon ends the value, so "Run 12:    RUN NAME" ends
// its value there.
std::size_t ValueColon(const std::string& line, std::size_t from)
{
    for (std::size_t at = line.find(':', from); at != std::string::npos; at = line.find(':', at + 1)) {
        // In "08:30 : START" the colon at 2 is passed over because "30" follows, and the one at 6
        // is returned. A colon with fewer than two characters after it ends the value.
        const bool digitsAfter = at + 2 < line.size() && IsDigit(line[at + 1]) && IsDigit(line[at + 2]);
        if (!digitsAfter) return at;
    }
    return std::string::npos;
}

// "TIME.HHMM 08:30 : START" gives unit "HHMM", value "08:30" and description "START". The search
// for the colon begins after the dot, so a colon in the mnemonic does not count.
TLasioRuleLine SplitAtValueColon(const std::string& line)
{
    TLasioRuleLine out;
    out.text = line;
    const std::size_t dot = line.find('.');
    if (dot == std::string::npos) {
        out.mnemonic = TrimmedText(line);
        return out;
    }
    out.mnemonic = TrimmedText(line.substr(0, dot));
    std::size_t unitEnd = line.find(' ', dot + 1);
    const std::size_t colon = ValueColon(line, dot + 1);
    // The unit ends at the first blank or at the value's colon, whichever comes first; with
    // neither it takes the rest of the line.
    if (unitEnd == std::string::npos || (colon != std::string::npos && unitEnd > colon))
        unitEnd = colon == std::string::npos ? line.size() : colon;
    out.unit = line.substr(dot + 1, unitEnd - dot - 1);
    if (colon == std::string::npos) {
        out.value = TrimmedText(line.substr(unitEnd));
        return out;
    }
    out.value = TrimmedText(line.substr(unitEnd, colon - unitEnd));
    out.description = TrimmedText(line.substr(colon + 1));
    return out;
}

}  // namespace

std::vector<TLasioRuleLine> TLasioRuleLas::Lines(char section) const
{
    for (const auto& [letter, lines] : sections)
        if (letter == section) return lines;
    return {};
}

TLasioRuleLas ReadLasLasioRule(const std::string& bytes)
{
    TLasioRuleLas las;
    // Null until the first section opens, which is how lines before it are skipped.
    std::vector<TLasioRuleLine>* read = nullptr;
    char letter = '\0';
    for (const std::string& line : LinesOf(bytes)) {
        const std::string trimmed = TrimmedText(line);
        if (!trimmed.empty() && trimmed[0] == '~') {
            // Its letter; the rest of the line is the section's title.
            letter =
                trimmed.size() > 1 ? static_cast<char>(std::toupper(static_cast<unsigned char>(trimmed[1]))) : '\0';
            las.sections.emplace_back(letter, std::vector<TLasioRuleLine>());
            // Taken anew after each emplace_back, since growing the vector may move its elements
            // and leave the earlier pointer dangling.
            read = &las.sections.back().second;
            continue;
        }
        if (!read || trimmed.empty() || trimmed[0] == '#') continue;
        if (letter == 'A') {
            std::istringstream values(trimmed);
            las.rows.emplace_back();
            for (std::string v; values >> v;) las.rows.back().push_back(v);
        } else if (letter != 'O') {
            // The untrimmed line is passed on, so its text field keeps the blanks as written.
            read->push_back(SplitAtValueColon(line));
        }
    }
    return las;
}

std::string LasReadCutShort(const std::string& bytes, std::size_t dataRows)
{
    std::string faults;
    const TLasioRuleLas las = ReadLasLasioRule(bytes);
    for (const auto& [letter, lines] : las.sections) {
        // A content line such as "~x" is taken for a heading and shows up here as section 'X'.
        if (std::string("VWCPOA").find(letter) == std::string::npos || letter == '\0')
            faults += std::string("a section ~") + letter + " opened by a '~' first on a line\n";
        for (const TLasioRuleLine& line : lines) {
            // Where the standard's rule ends the value: the line's last colon.
            const std::size_t last = line.text.rfind(':');
            // "RUN. 12: A: B" is reported, as its value ends at 7 and its last colon is at 10. "T.
            // 08:30 : X" is not: both are 9. "X. 1:20" is reported too, because its only colon
            // reads as a time's and none is found to end the value.
            const std::size_t first = ValueColon(line.text, line.text.find('.') + 1);
            if (first != last) faults += std::string("~") + letter + " value cut at a colon: " + line.text + "\n";
        }
    }
    if (las.rows.size() != dataRows)
        faults += std::to_string(las.rows.size()) + " data rows read, " + std::to_string(dataRows) + " written\n";
    return faults;
}

}  // namespace lasread
