/*
 * Renders JSON values as text and reads members back out of that text. JsonFindMember yields a
 * pointer or null, and the readers pass null along, so a missing member ends as 0 or an empty
 * string. Numbers held as strings are parsed directly, while other values go through
 * JsonPairValueText.
 */
#include "core/common/JsonHelper.h"

#include <string_view>

#include "platform/Regional.h"

namespace {

std::string QuoteText(const std::string& s)
{
    std::string out;
    out.reserve(s.size() + 2);
    out += '"';
    for (char c : s) {
        if (c == '"') out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

}  // namespace

const TJson* JsonFindMember(const std::string& key, const TJson* object)
{
    if (!object || !object->is_object()) return nullptr;
    const auto it = object->find(key);
    // The pointer leads into the object itself. An ordered_json keeps its members in a vector, so
    // adding or erasing one can leave the pointer dangling.
    return it == object->end() ? nullptr : &*it;
}

std::string JsonValueText(const TJson& value)
{
    switch (value.type()) {
    case TJson::value_t::string:
        return QuoteText(value.get_ref<const std::string&>());
    case TJson::value_t::object: {
        std::string out = "{";
        bool first = true;
        for (const auto& [k, v] : value.items()) {
            if (!first) out += ',';
            first = false;
            out += QuoteText(k);
            out += ':';
            out += JsonValueText(v);
        }
        return out + "}";
    }
    case TJson::value_t::array: {
        std::string out = "[";
        bool first = true;
        for (const auto& v : value) {
            if (!first) out += ',';
            first = false;
            out += JsonValueText(v);
        }
        return out + "]";
    }
    default:
        return value.dump();
    }
}

std::string JsonPairValueText(const TJson* value)
{
    if (!value) return {};
    const std::string text = JsonValueText(*value);
    // Two characters or fewer leave nothing between the ends: an empty string renders as its two
    // quotes alone. The string 125 gives 125, but the bare number 125 gives 2.
    if (text.size() < 3) return {};
    return text.substr(1, text.size() - 2);
}

std::string JsonPairNameText(const std::string* name)
{
    if (!name) return {};
    // An inner quote in the name keeps the backslash QuoteText gave it.
    const std::string text = QuoteText(*name);
    if (text.size() < 3) return {};
    return text.substr(1, text.size() - 2);
}

namespace {

// The text a number is read from. A text member is read as it stands, without
// the copies of its pair text: quoting only escapes '"', which makes no number
// either way.
template <class T, class Parse>
T ReadNumber(const std::string& key, const TJson* object, Parse parse)
{
    const TJson* member = JsonFindMember(key, object);
    // On failure zero is returned explicitly, so whatever the parser left in v does not matter.
    T v = 0;
    if (member && member->is_string())
        return parse(member->get_ref<const std::string&>(), v) ? v : T{0};
    // Null arrives here as an empty text. A bare number loses its end digits first, so 1234
    // reaches the parser as 23.
    return parse(JsonPairValueText(member), v) ? v : T{0};
}

}  // namespace

double JsonReadDouble(const std::string& key, const TJson* object)
{
    return ReadNumber<double>(key, object, [](std::string_view t, double& v) { return qvp::TryParseDouble(t, v); });
}

std::int32_t JsonReadInt(const std::string& key, const TJson* object)
{
    return ReadNumber<std::int32_t>(key, object,
                                    [](std::string_view t, std::int32_t& v) { return qvp::TryParseInt(t, v); });
}

std::string JsonReadString(const std::string& key, const TJson* object)
{
    return JsonPairValueText(JsonFindMember(key, object));
}
