#include "core/Stations/DepthKey.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

std::int32_t DepthKey(double depthMetres)
{
    if (std::isnan(depthMetres)) return 0;
    if (std::isinf(depthMetres))
        return depthMetres > 0 ? std::numeric_limits<std::int32_t>::max() : std::numeric_limits<std::int32_t>::min();

    // Shortest round-trip text in fixed notation: at most ~330 characters.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, depthMetres, std::chars_format::fixed);
    std::string text(buffer, result.ptr);

    const bool negative = !text.empty() && text[0] == '-';
    if (negative) text.erase(0, 1);
    const std::size_t dot = text.find('.');
    std::string whole = text.substr(0, dot);
    std::string fraction = dot == std::string::npos ? std::string() : text.substr(dot + 1);
    // Times 1000: three digits move from the fraction to the whole part.
    fraction.resize(std::max<std::size_t>(fraction.size(), 3), '0');
    whole += fraction.substr(0, 3);
    fraction.erase(0, 3);

    // Magnitude in thousandths, saturated well above the 32-bit range.
    const std::int64_t limit = std::int64_t{1} << 40;
    std::int64_t thousandths = 0;
    for (char c : whole) {
        thousandths = thousandths * 10 + (c - '0');
        if (thousandths > limit) {
            thousandths = limit;
            break;
        }
    }
    // Compare the rest with one half.
    int half;  // -1 below, 0 exactly, +1 above
    if (fraction.empty() || fraction[0] < '5') {
        half = -1;
    } else if (fraction[0] > '5') {
        half = 1;
    } else {
        half = fraction.find_first_not_of('0', 1) == std::string::npos ? 0 : 1;
    }
    // ceil(x - 0.5): a positive half goes down, a negative half goes further down.
    std::int64_t key;
    if (!negative) key = half > 0 ? thousandths + 1 : thousandths;
    else key = half >= 0 ? -(thousandths + 1) : -thousandths;

    if (key > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (key < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(key);
}
