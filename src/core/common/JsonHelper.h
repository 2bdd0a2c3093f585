#pragma once
// Readers of JSON members. Numbers in the system's files are JSON strings
// holding the number's text; the readers take the member's value text without
// its first and last character and give 0 or "" on any failure.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

using TJson = nlohmann::ordered_json;

// The value rendered as the file format renders it: strings quoted with only
// inner double quotes escaped, numbers, true/false/null plain, objects and
// arrays compact.
std::string JsonValueText(const TJson& value);

// The member `key` of an object; null when `object` is null, not an object,
// or has no such member.
const TJson* JsonFindMember(const std::string& key, const TJson* object);

double JsonReadDouble(const std::string& key, const TJson* object);
std::int32_t JsonReadInt(const std::string& key, const TJson* object);
std::string JsonReadString(const std::string& key, const TJson* object);
// A member's value text without its first and last character; "" for null.
std::string JsonPairValueText(const TJson* value);
// A member's name in its quoted form without the quotes; "" for null.
std::string JsonPairNameText(const std::string* name);

