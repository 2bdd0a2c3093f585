/*
 * Compares each parsed number with the limits of its narrower field before casting, so the
 * caller's value changes only on success.
 */
#include "core/Settings/SettingsText.h"

#include <limits>

#include "core/common/IniFile.h"
#include "platform/Regional.h"

bool TryParseIntInRange(const std::string& text, std::int64_t minimum, std::int64_t maximum, std::int64_t& value)
{
    // Parsed aside, so a rejected text leaves value as it was.
    std::int64_t parsed = 0;
    if (!qvp::TryParseInt64(text, parsed) || parsed < minimum || parsed > maximum) return false;
    value = parsed;
    return true;
}

bool TryParseUInt16(const std::string& text, std::uint16_t& value)
{
    std::int64_t parsed = 0;
    if (!TryParseIntInRange(text, 0, std::numeric_limits<std::uint16_t>::max(), parsed)) return false;
    value = static_cast<std::uint16_t>(parsed);
    return true;
}

std::int16_t ReadIniInt16(const TIniFile& ini, const std::string& section, const std::string& key, std::int16_t current)
{
    const std::int32_t read = ini.ReadInteger(section, key, current);
    // Checked before the cast: 40000 gives back current rather than turning into -25536.
    if (read < std::numeric_limits<std::int16_t>::min() || read > std::numeric_limits<std::int16_t>::max())
        return current;
    return static_cast<std::int16_t>(read);
}
