/*
 * Turns the bytes of a LAS file into a TLasRead and throws std::runtime_error at the first rule
 * broken. ReadLas cuts the bytes into CR LF lines and walks them once, carrying the current
 * section letter along: header lines go through HeaderLine, ~O lines are kept raw, and ~A lines
 * become rows of numbers. The curves must come before the data, because a row is checked against
 * their count. Checks on the whole file follow the walk, among them a second reading by
 * LasReadCutShort.
 */
#include "tests/core/Reports/LasReader.h"

#include <cctype>
#include <charconv>
#include <sstream>
#include <stdexcept>

#include "tests/support/LasioRuleLasReader.h"

namespace {

// The casts matter: std::isspace is undefined for a negative char, which a byte above 127 can be.
std::string Trim(const std::string& s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

[[noreturn]] void Fail(std::size_t lineNumber, const std::string& why)
{
    throw std::runtime_error("line " + std::to_string(lineNumber) + ": " + why);
}

std::vector<std::string> SplitCrLf(const std::string& bytes)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t cr = bytes.find("\r\n", start);
        if (cr == std::string::npos) throw std::runtime_error("the last line has no CR LF");
        std::string line = bytes.substr(start, cr - start);
        // In "a\r\r\n" the CR LF is found at index 2, so the first CR stays in the line and is
        // refused here.
        if (line.find_first_of("\r\n") != std::string::npos)
            throw std::runtime_error("a bare CR or LF in line " + std::to_string(lines.size() + 1));
        lines.push_back(std::move(line));
        start = cr + 2;
    }
    return lines;
}

// "STRT.M 100.0 : START" gives mnemonic STRT, unit M, value 100.0 and description START. Because
// the last colon is the border, a value such as 12:30 stays whole.
TLasReadLine HeaderLine(const std::string& line, std::size_t number)
{
    const std::size_t dot = line.find('.');
    if (dot == std::string::npos) Fail(number, "no dot");
    const std::size_t colon = line.rfind(':');
    if (colon == std::string::npos || colon < dot) Fail(number, "no colon after the dot");
    TLasReadLine out;
    out.mnemonic = Trim(line.substr(0, dot));
    if (out.mnemonic.empty()) Fail(number, "no mnemonic");
    std::size_t unitEnd = line.find(' ', dot + 1);
    // With no blank before the colon, all the text between dot and colon is the unit and the value
    // is empty.
    if (unitEnd == std::string::npos || unitEnd > colon) unitEnd = colon;
    out.unit = line.substr(dot + 1, unitEnd - dot - 1);
    out.value = Trim(line.substr(unitEnd, colon - unitEnd));
    out.description = Trim(line.substr(colon + 1));
    return out;
}

double Number(const std::string& token, std::size_t number)
{
    double v = 0;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), v);
    // from_chars stops at the first character it can't use, so "12x" yields 12 without an error;
    // the end check refuses it.
    if (error != std::errc() || end != token.data() + token.size()) Fail(number, "\"" + token + "\" is no number");
    return v;
}

}  // namespace

const TLasReadLine& TLasRead::Line(char section, const std::string& mnemonic) const
{
    const auto it = sections.find(section);
    if (it != sections.end())
        for (const TLasReadLine& line : it->second)
            if (line.mnemonic == mnemonic) return line;
    throw std::runtime_error(std::string("no ") + mnemonic + " in ~" + section);
}

std::vector<std::string> TLasRead::Mnemonics(char section) const
{
    std::vector<std::string> out;
    const auto it = sections.find(section);
    if (it != sections.end())
        for (const TLasReadLine& line : it->second) out.push_back(line.mnemonic);
    return out;
}

TLasRead ReadLas(const std::string& bytes)
{
    TLasRead read;
    char section = 0;
    std::size_t number = 0;
    for (const std::string& line : SplitCrLf(bytes)) {
        ++number;
        if (Trim(line).empty() || line[0] == '#') continue;
        if (line[0] == '~') {
            if (section == 'A') Fail(number, "a section after ~A");
            if (line.size() < 2) Fail(number, "a section without a name");
            section = static_cast<char>(std::toupper(static_cast<unsigned char>(line[1])));
            // count looks without inserting. A ~C section without curve lines has no entry either,
            // so it fails here too.
            if (section == 'A' && !read.sections.count('C')) Fail(number, "~A before ~C");
            continue;
        }
        switch (section) {
        case 'V':
        case 'W':
        case 'C':
        case 'P': read.sections[section].push_back(HeaderLine(line, number)); break;
        case 'O': read.other.push_back(line); break;
        case 'A': {
            std::istringstream tokens(line);
            std::vector<double> row;
            for (std::string token; tokens >> token;) row.push_back(Number(token, number));
            // No section may follow ~A, so the curve count stays fixed while rows are read.
            if (row.size() != read.sections['C'].size())
                Fail(number, std::to_string(row.size()) + " values for " + std::to_string(read.sections['C'].size()) +
                                 " curves");
            read.rows.push_back(std::move(row));
            break;
        }
        default: Fail(number, "a line outside any section");
        }
    }
    // Empty input ends here with section still 0; an ~A without rows passes.
    if (section != 'A') throw std::runtime_error("no ~A section at the end");
    // Every file read here is also read by lasio's rule, which must find
    // the same values and rows.
    if (const std::string cut = lasread::LasReadCutShort(bytes, read.rows.size()); !cut.empty())
        throw std::runtime_error("a reader of lasio's rule reads it otherwise:\n" + cut);
    if (read.Line('V', "VERS").value != "2.0") throw std::runtime_error("VERS is not 2.0");
    if (read.Line('V', "WRAP").value != "NO") throw std::runtime_error("WRAP is not NO");
    return read;
}
