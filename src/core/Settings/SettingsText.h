#pragma once
// Typed input for the settings groups: a decimal integer text or an INI value
// is taken only when it fits the field it is meant for, never wrapped.
#include <cstdint>
#include <string>

class TIniFile;

// Decimal integer within minimum..maximum (blanks at both ends allowed).
bool TryParseIntInRange(const std::string& text, std::int64_t minimum, std::int64_t maximum, std::int64_t& value);
bool TryParseUInt16(const std::string& text, std::uint16_t& value);

// An INI integer for a 16-bit field: a value outside the field's range (or a
// missing or garbled key) leaves `current`.
std::int16_t ReadIniInt16(const TIniFile& ini, const std::string& section, const std::string& key, std::int16_t current);
