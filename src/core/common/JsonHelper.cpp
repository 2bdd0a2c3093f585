#include "common/JsonHelper.h"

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
    if (text.size() < 3) return {};
    return text.substr(1, text.size() - 2);
}

std::string JsonPairNameText(const std::string* name)
{
    if (!name) return {};
    const std::string text = QuoteText(*name);
    if (text.size() < 3) return {};
    return text.substr(1, text.size() - 2);
}

double JsonReadDouble(const std::string& key, const TJson* object)
{
    const std::string text = JsonPairValueText(JsonFindMember(key, object));
    double v = 0;
    return qvp::TryParseDouble(text, v) ? v : 0.0;
}

std::int32_t JsonReadInt(const std::string& key, const TJson* object)
{
    const std::string text = JsonPairValueText(JsonFindMember(key, object));
    std::int32_t v = 0;
    return qvp::TryParseInt(text, v) ? v : 0;
}

std::string JsonReadString(const std::string& key, const TJson* object)
{
    return JsonPairValueText(JsonFindMember(key, object));
}
