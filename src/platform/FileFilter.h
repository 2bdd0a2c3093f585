#pragma once
// File-dialog filters in the form the program writes them:
// "Desc (*.a;*.b)|*.a;*.b|Other|*.c" - description and pattern list pairs
// separated by vertical bars, patterns separated by semicolons.
#include <string>
#include <string_view>
#include <vector>

namespace qvp {

struct TFileFilter {
    std::string Description;            // as written, blanks trimmed
    std::vector<std::string> Patterns;  // "*.a", "*.b"; never empty
};

// Pairs in order. A trailing description without patterns is dropped;
// empty patterns are skipped and a pair with none left matches everything.
std::vector<TFileFilter> ParseFileFilter(std::string_view filter);

}  // namespace qvp
