/*
 * Splits LAS text into sections and header fields at the first colon, and reports where that
 * differs from a split at the last one. ReadLasFirstColon cuts the bytes at each '~' and sends
 * content lines to the data rows or through SplitAtFirstColon. LasReadCutShort reads the same
 * bytes that way and gathers what it finds into one string, empty when there is nothing to tell.
 */
#include "tests/support/FirstColonLasReader.h"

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
        // getline splits at '\n' only, so a CRLF file leaves one '\r' to drop here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// "STRT.M 100.5 : START: first" gives mnemonic "STRT", unit "M", value "100.5" and description
// "START: first". A line without a dot is all mnemonic; one without a colon has no description.
TFirstColonLine SplitAtFirstColon(const std::string& line)
{
    TFirstColonLine out;
    out.text = line;
    const std::size_t dot = line.find('.');
    if (dot == std::string::npos) {
        out.mnemonic = TrimmedText(line);
        return out;
    }
    out.mnemonic = TrimmedText(line.substr(0, dot));
    std::size_t unitEnd = line.find(' ', dot + 1);
    const std::size_t colon = line.find(':', dot + 1);
    // A colon before the first blank ends the unit too, leaving the value empty. With neither
    // blank nor colon the unit runs to the end of the line.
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

std::vector<TFirstColonLine> TFirstColonLas::Lines(char section) const
{
    for (const auto& [letter, lines] : sections)
        if (letter == section) return lines;
    return {};
}

TFirstColonLas ReadLasFirstColon(const std::string& bytes)
{
    TFirstColonLas las;
    // Every '~' opens a section: its letter, then the rest of that line is
    // the section's title and the lines up to the next '~' its content.
    std::size_t at = bytes.find('~');
    while (at != std::string::npos) {
        const std::size_t next = bytes.find('~', at + 1);
        // Leaves out both '~' marks; the last section runs to the end of the bytes. Text before
        // the first '~' belongs to no section and is dropped.
        const std::string chunk = bytes.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
        const char letter =
            chunk.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(chunk[0])));
        std::vector<std::string> lines = LinesOf(chunk);
        if (!lines.empty()) lines.erase(lines.begin());  // the title line
        std::vector<TFirstColonLine> read;
        for (const std::string& line : lines) {
            const std::string trimmed = TrimmedText(line);
            if (trimmed.empty() || trimmed[0] == '#') continue;
            // Data lines go to rows and 'O' lines are not split, so both sections are still listed
            // below, but with no header lines.
            if (letter == 'A') {
                std::istringstream values(trimmed);
                las.rows.emplace_back();
                for (std::string v; values >> v;) las.rows.back().push_back(v);
            } else if (letter != 'O') {
                read.push_back(SplitAtFirstColon(line));
            }
        }
        las.sections.emplace_back(letter, std::move(read));
        at = next;
    }
    return las;
}

std::string LasReadCutShort(const std::string& bytes, std::size_t dataRows)
{
    std::string faults;
    // The search starts at the second character, so a '~' in the first column is not reported.
    for (const std::string& line : LinesOf(bytes))
        if (line.find('~', 1) != std::string::npos) faults += "a '~' inside: " + line + "\n";
    const TFirstColonLas las = ReadLasFirstColon(bytes);
    for (const auto& [letter, lines] : las.sections) {
        for (const TFirstColonLine& line : lines) {
            // Where the standard's rule ends the value: the line's last colon.
            const std::size_t last = line.text.rfind(':');
            // Without a dot, npos + 1 wraps to 0 and the whole line is searched. In "RUN. a:b :
            // NAME" the first colon is at 6 and the last at 9, so the line is reported; with one
            // colon or none the two agree.
            const std::size_t first = line.text.find(':', line.text.find('.') + 1);
            if (first != last) faults += std::string("~") + letter + " value cut at a colon: " + line.text + "\n";
        }
    }
    if (las.rows.size() != dataRows)
        faults += std::to_string(las.rows.size()) + " data rows read, " + std::to_string(dataRows) + " written\n";
    return faults;
}

}  // namespace lasread
