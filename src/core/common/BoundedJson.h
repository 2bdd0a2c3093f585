#pragma once
// JSON text parsed with a bound on how deep its lists and objects nest.
// The parser itself keeps no stack frames per level, but copying, comparing
// and writing a value do, and a few hundred bytes of brackets cost a
// container each: a file nesting them a hundred thousand deep would end the
// program on its first copy. No file of the system nests deeper than a few
// levels, so a bound far above that refuses only crafted text.
#include <cstddef>
#include <string>
#include <string_view>

#include "core/common/JsonHelper.h"

class TBoundedJson {
public:
    enum class EParse { Done, NotJson, TooDeep };

    // TooDeep: `detail` names where the bound was passed, as "\"Settings\",
    // \"Latitude\", element 1" (at most the first few steps; empty at the
    // top). NotJson: `detail` holds the JSON library's words. `outer` is how
    // deep the text stands in a larger document: the bound counts from there.
    static EParse Parse(std::string_view text, std::size_t maxDepth, TJson& value, std::string& detail,
                        std::size_t outer = 0);
    // The same check without building anything.
    static EParse Check(std::string_view text, std::size_t maxDepth, std::string& detail);
    // Place texts name at most this many steps down.
    static constexpr std::size_t PlaceSteps = 5;
};
