#include "core/common/JsonText.h"

#include <climits>
#include <cmath>

#include <fmt/format.h>

std::string JsonDoubleText(double value) { return fmt::format("{:.15g}", value); }

std::string JsonIntText(std::int64_t value) { return fmt::format("{}", value); }

std::int32_t JsonReadTruncatedInt(const std::string& key, const TJson* object)
{
    return JsonTruncatedInt(JsonReadDouble(key, object));
}

std::int32_t JsonTruncatedInt(double value)
{
    const double v = std::trunc(value);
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
