/*
 * Turns text into numbers and numbers into text with the regional decimal separator. Parsing trims
 * blanks, drops one plus sign and must use up the whole text; `value` is written only on success.
 * Formatting builds the text with a point and then swaps in the separator, taken from the override
 * if one is set, else from the locale.
 */
#include "platform/Regional.h"

#include <atomic>
#include <charconv>
#include <clocale>
#include <cmath>
#include <locale>

#include <fmt/format.h>

namespace qvp {
namespace {

std::atomic<char> gOverride{'\0'};

char LocaleSeparator()
{
    // Worked out on the first call and kept. A separator other than comma or point, or a locale
    // that cannot be loaded, gives a point.
    static const char sep = [] {
        try {
            std::locale loc("");
            const char c = std::use_facet<std::numpunct<char>>(loc).decimal_point();
            return (c == ',' || c == '.') ? c : '.';
        } catch (...) {
            return '.';
        }
    }();
    return sep;
}

std::string_view TrimBlanks(std::string_view t)
{
    while (!t.empty() && static_cast<unsigned char>(t.front()) <= ' ') t.remove_prefix(1);
    while (!t.empty() && static_cast<unsigned char>(t.back()) <= ' ') t.remove_suffix(1);
    return t;
}

}  // namespace

char DecimalSeparator()
{
    const char o = gOverride.load();
    return o ? o : LocaleSeparator();
}

void SetDecimalSeparator(char separator) { gOverride = separator; }

bool TryParseDouble(std::string_view text, double& value)
{
    text = TrimBlanks(text);
    // std::from_chars accepts a minus sign but no plus.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.size() > 400) return false;
    std::string s(text);
    int separators = 0;
    for (char& c : s) {
        if (c == ',') c = '.';
        if (c == '.') ++separators;
    }
    // A lone comma is a decimal one: 1,234 reads as 1.234, while 1.234,5 has two separators and is
    // refused.
    if (separators > 1) return false;
    double v = 0;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // std::from_chars also reads inf and nan, which isfinite turns down.
    if (ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(v)) return false;
    value = v;
    return true;
}

bool TryParseInt64(std::string_view text, std::int64_t& value)
{
    text = TrimBlanks(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    std::int64_t v = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || ptr != text.data() + text.size()) return false;
    value = v;
    return true;
}

bool TryParseInt(std::string_view text, std::int32_t& value)
{
    std::int64_t v = 0;
    // 2147483648 parses as 64 bits but is refused here.
    if (!TryParseInt64(text, v) || v < INT32_MIN || v > INT32_MAX) return false;
    value = static_cast<std::int32_t>(v);
    return true;
}

std::string LocaliseNumberText(std::string text)
{
    const char sep = DecimalSeparator();
    if (sep != '.') {
        for (char& c : text)
            if (c == '.') c = sep;
    }
    return text;
}

std::string FormatFixed(double value, int decimals)
{
    if (decimals < 0) decimals = 0;
    // At most 309 digits before the point, 30 after it, the point and a sign make 341 characters,
    // which fit the buffer below.
    if (decimals > 30) decimals = 30;
    // Correctly rounded like any printf-style format, without its parsing:
    // grids format tens of thousands of these per refresh.
    char buffer[400];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    std::string s = error == std::errc() ? std::string(buffer, end) : fmt::format("{:.{}f}", value, decimals);
    // A value that rounds to zero is shown without a sign.
    if (!s.empty() && s.front() == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    return LocaliseNumberText(std::move(s));
}

// Nested guards must end in reverse order, as each restores the override it found.
TDecimalSeparatorOverride::TDecimalSeparatorOverride(char separator) : previous_(gOverride.load())
{
    SetDecimalSeparator(separator);
}

TDecimalSeparatorOverride::~TDecimalSeparatorOverride() { SetDecimalSeparator(previous_); }

}  // namespace qvp
