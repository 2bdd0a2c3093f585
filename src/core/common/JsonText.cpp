/*
 * Turns numbers into their JSON text, hashes that text without building a JSON value, and reads
 * integers and free text back. Text and hash of a double share DoubleText, and those of an integer
 * share one format, so a hash matches the stored string. Changing one side alone would break that.
 */
#include "core/common/JsonText.h"

#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <iterator>

#include <fmt/format.h>

#include "core/common/JsonHash.h"

namespace {

// "%.15g" of the C locale, at about half the cost of the format library's
// precision path, which a long survey's digest takes a million times.
std::string_view DoubleText(double value, std::array<char, 32>& room)
{
    // The longest text has 22 characters (sign, 15 digits, point, e-308), so 32 always suffice and
    // the error code needs no check. The returned view points into room, which must outlive it.
    const auto written = std::to_chars(room.data(), room.data() + room.size(), value, std::chars_format::general, 15);
    return {room.data(), static_cast<std::size_t>(written.ptr - room.data())};
}

}  // namespace

std::string JsonDoubleText(double value)
{
    std::array<char, 32> room;
    return std::string(DoubleText(value, room));
}

std::string JsonIntText(std::int64_t value) { return fmt::format("{}", value); }

std::size_t JsonDoubleTextHash(double value)
{
    std::array<char, 32> room;
    return JsonTextHash(DoubleText(value, room));
}

std::size_t JsonIntTextHash(std::int64_t value)
{
    // Short texts stay in the buffer's inline storage, so hashing an integer allocates nothing.
    fmt::memory_buffer text;
    fmt::format_to(std::back_inserter(text), "{}", value);
    return JsonTextHash(std::string_view(text.data(), text.size()));
}

std::size_t JsonDoubleMemberHash(std::size_t seed, std::string_view key, double value)
{
    return JsonMemberHash(seed, std::hash<std::string_view>{}(key), JsonDoubleTextHash(value));
}

std::size_t JsonIntMemberHash(std::size_t seed, std::string_view key, std::int64_t value)
{
    return JsonMemberHash(seed, std::hash<std::string_view>{}(key), JsonIntTextHash(value));
}

std::int32_t JsonReadTruncatedInt(const std::string& key, const TJson* object)
{
    return JsonTruncatedInt(JsonReadDouble(key, object));
}

std::int32_t JsonTruncatedInt(double value)
{
    const double v = std::trunc(value);
    // The negated test also catches not-a-number. Both bounds come before the cast, which is
    // undefined outside the range: -2.7 gives -2 and 3e9 gives 2147483647.
    if (!(v >= INT32_MIN)) return INT32_MIN;
    if (!(v <= INT32_MAX)) return INT32_MAX;
    return static_cast<std::int32_t>(v);
}

std::string JsonReadText(const std::string& key, const TJson* object)
{
    if (object && object->is_object()) {
        const auto it = object->find(key);
        if (it != object->end() && it->is_string()) return it->get<std::string>();
    }
    return JsonReadString(key, object);
}
