#pragma once
// The user's regional number settings, read once from LC_NUMERIC.
// Reading accepts both '.' and ',' as the decimal separator, so a file
// written on a machine with the other convention still loads.
#include <cstdint>
#include <string>
#include <string_view>

namespace qvp {

char DecimalSeparator();
// Tests force a separator; '\0' goes back to the locale's.
void SetDecimalSeparator(char separator);

// Whole text (blanks at both ends allowed) as a number; false if it is not one.
bool TryParseDouble(std::string_view text, double& value);
bool TryParseInt(std::string_view text, std::int32_t& value);
bool TryParseInt64(std::string_view text, std::int64_t& value);

// Fixed-point text with `decimals` digits and the regional separator.
std::string FormatFixed(double value, int decimals);

// Replaces '.' with the regional separator in an already formatted number.
std::string LocaliseNumberText(std::string text);

// Sets the separator for the lifetime of the guard (tests).
class TDecimalSeparatorOverride {
public:
    explicit TDecimalSeparatorOverride(char separator);
    ~TDecimalSeparatorOverride();
    TDecimalSeparatorOverride(const TDecimalSeparatorOverride&) = delete;
    TDecimalSeparatorOverride& operator=(const TDecimalSeparatorOverride&) = delete;

private:
    char previous_;
};

}  // namespace qvp
