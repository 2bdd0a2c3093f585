#pragma once
// std::hash of a JSON value built from its parts, as the JSON library builds
// it, for values that are hashed often and need no tree of their own: an
// object starts from its size and takes each member's name and value in
// order; a text, a double and a list of doubles hash as the library's own.
#include <cstddef>
#include <functional>
#include <string_view>

#include "core/common/JsonHelper.h"

inline std::size_t JsonHashCombine(std::size_t seed, std::size_t h)
{
    seed ^= h + 0x9e3779b9 + (seed << 6U) + (seed >> 2U);
    return seed;
}

inline std::size_t JsonTypeHash(TJson::value_t type, std::size_t h)
{
    return JsonHashCombine(static_cast<std::size_t>(type), h);
}

inline std::size_t JsonObjectHashStart(std::size_t members) { return JsonTypeHash(TJson::value_t::object, members); }

inline std::size_t JsonTextHash(std::string_view text)
{
    return JsonTypeHash(TJson::value_t::string, std::hash<std::string_view>{}(text));
}

inline std::size_t JsonDoubleHash(double value)
{
    return JsonTypeHash(TJson::value_t::number_float, std::hash<double>{}(value));
}

// A member: the hash of its name (std::hash of the text) and of its value.
inline std::size_t JsonMemberHash(std::size_t seed, std::size_t keyHash, std::size_t valueHash)
{
    return JsonHashCombine(JsonHashCombine(seed, keyHash), valueHash);
}

template <class TDoubles>
std::size_t JsonDoublesHash(const TDoubles& values)
{
    std::size_t seed = JsonTypeHash(TJson::value_t::array, values.size());
    for (const double value : values) seed = JsonHashCombine(seed, JsonDoubleHash(value));
    return seed;
}
