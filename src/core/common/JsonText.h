#pragma once
// Texts of the survey data's JSON members. Numbers travel as JSON strings
// holding their decimal text, always with '.', whatever the regional
// separator, so a file written on one computer reads the same on another
// (the readers accept ',').
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <string>

#include "core/common/JsonHelper.h"

// General decimal text with up to 15 significant digits (as printf "%.15g").
std::string JsonDoubleText(double value);
std::string JsonIntText(std::int64_t value);
// The std::hash of a JSON string holding those texts, without making one.
std::size_t JsonDoubleTextHash(double value);
std::size_t JsonIntTextHash(std::int64_t value);
// A member of that text, named `key`, taken into an object's hash `seed`.
std::size_t JsonDoubleMemberHash(std::size_t seed, std::string_view key, double value);
std::size_t JsonIntMemberHash(std::size_t seed, std::string_view key, std::int64_t value);
// A number member truncated toward zero and kept inside the 32-bit range
// (not-a-number reads as the lowest value); 0 when missing or unreadable.
std::int32_t JsonReadTruncatedInt(const std::string& key, const TJson* object);
// The same of a number already read.
std::int32_t JsonTruncatedInt(double value);
// A free text member: the string's own contents when it is a JSON string, so
// quotes and backslashes in a comment survive any number of save and load
// cycles; otherwise as JsonReadString.
std::string JsonReadText(const std::string& key, const TJson* object);
