/*
 * Splits a line in one left-to-right scan and joins fields back, quoting only where the split
 * would otherwise go wrong.
 */
#include "core/common/DelimitedText.h"

std::vector<std::string> SplitDelimited(const std::string& line, char delimiter)
{
    std::vector<std::string> fields;
    std::size_t pos = 0;
    while (true) {
        std::string field;
        // A quote opens a quoted field only as its first character; later ones are plain text.
        if (pos < line.size() && line[pos] == '"') {
            ++pos;
            while (pos < line.size()) {
                if (line[pos] == '"') {
                    // Tested before the closing case, so "a""b" in quotes reads as a"b. A quote
                    // never closed takes the rest of the line.
                    if (pos + 1 < line.size() && line[pos + 1] == '"') {
                        field += '"';
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    break;
                }
                field += line[pos++];
            }
        }
        // Text after a closing quote, or an unquoted field, runs to the delimiter.
        const std::size_t end = line.find(delimiter, pos);
        field += line.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        fields.push_back(std::move(field));
        if (end == std::string::npos) break;
        // May equal the line's size after a trailing delimiter; the next pass then adds the empty
        // last field.
        pos = end + 1;
    }
    return fields;
}

std::string JoinDelimited(const std::vector<std::string>& fields, char delimiter)
{
    std::string line;
    for (std::size_t n = 0; n < fields.size(); ++n) {
        if (n) line += delimiter;
        const std::string& field = fields[n];
        // Fields with neither character read back unchanged without quotes.
        if (field.find(delimiter) == std::string::npos && field.find('"') == std::string::npos) {
            line += field;
            continue;
        }
        line += '"';
        for (const char c : field) {
            if (c == '"') line += '"';
            line += c;
        }
        line += '"';
    }
    return line;
}
