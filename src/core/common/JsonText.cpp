#include "common/JsonText.h"

#include <fmt/format.h>

std::string JsonDoubleText(double value) { return fmt::format("{:.15g}", value); }

std::string JsonIntText(std::int64_t value) { return fmt::format("{}", value); }

std::string JsonReadText(const std::string& key, const TJson* object)
{
    if (object && object->is_object()) {
        const auto it = object->find(key);
        if (it != object->end() && it->is_string()) return it->get<std::string>();
    }
    return JsonReadString(key, object);
}
