/*
 * Splits a dialog filter on bars and each pattern field on semicolons, then trims the pieces into
 * description and pattern pairs.
 */
#include "platform/FileFilter.h"

namespace qvp {
namespace {

std::string_view Trim(std::string_view s)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// The parts are views into the characters behind s, which must outlive them. An empty s gives one
// empty part.
std::vector<std::string_view> Split(std::string_view s, char separator)
{
    std::vector<std::string_view> parts;
    for (;;) {
        const auto at = s.find(separator);
        // When no separator is left, at is npos and substr takes the whole rest.
        parts.push_back(s.substr(0, at));
        if (at == std::string_view::npos) return parts;
        s.remove_prefix(at + 1);
    }
}

}  // namespace

std::vector<TFileFilter> ParseFileFilter(std::string_view filter)
{
    std::vector<TFileFilter> result;
    if (Trim(filter).empty()) return result;
    const auto fields = Split(filter, '|');
    // With three fields only i = 0 has a partner at i + 1, so the third is left out.
    for (std::size_t i = 0; i + 1 < fields.size(); i += 2) {
        TFileFilter f;
        f.Description = std::string(Trim(fields[i]));
        for (std::string_view p : Split(fields[i + 1], ';')) {
            p = Trim(p);
            if (!p.empty()) f.Patterns.emplace_back(p);
        }
        if (f.Patterns.empty()) f.Patterns.emplace_back("*");
        result.push_back(std::move(f));
    }
    return result;
}

}  // namespace qvp
