// Fuzz target: the access rule file's text. Whatever the text, it is either
// taken whole, one table entry in range for every line that is not blank or
// a comment, or refused with the number of a line and nothing kept.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "core/Commands/ToolAccessRule.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::map<std::pair<int, int>, int> table;
    std::string error;
    if (!TToolAccessRule::ParseTable(text, table, error)) {
        if (!table.empty() || error.rfind("Access Rule File Line ", 0) != 0)
            std::abort();
        return 0;
    }
    std::size_t rules = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        line.erase(std::min(line.find('#'), line.size()));
        if (line.find_first_not_of(" \t\r\v\f") != std::string::npos)
            ++rules;
    }
    if (table.size() != rules)
        std::abort();
    for (const auto& [pair, answer] : table)
        if (pair.first < 0 || pair.first > 99 || pair.second < 0 || pair.second > 9 || answer < 0 || answer > 999)
            std::abort();
    return 0;
}
