/*
 * Turns internal values into display texts, and displayed lengths and inclinations back into
 * internal units. The length, temperature, dog-leg and angle functions convert the unit first and
 * leave the digits to FloatFixedText, which limits both decimals and significant digits.
 * FloatGeneralText stands apart and picks its notation from the size of the value. Separators come
 * from the regional settings, so the texts suit display rather than a fixed file format.
 */
#include "core/common/Convert.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "platform/Regional.h"

using namespace Convert;

std::string LengthUnitText(bool metric) { return metric ? "m" : "ft"; }

std::string TemperatureUnitText(bool metric) { return metric ? "C" : "F"; }

double ToMetres(double displayLength, bool metric) { return metric ? displayLength : displayLength / FeetPerMetre; }

double FromMetres(double metres, bool metric) { return metric ? metres : metres * FeetPerMetre; }

std::string FloatFixedText(double value, int digits, int precision)
{
    // Handled first: the digit count below takes a logarithm and casts it to int, which has no
    // meaning for these values.
    if (!std::isfinite(value)) return std::isnan(value) ? "NAN" : (value > 0 ? "INF" : "-INF");
    if (digits < 0) digits = 0;
    if (digits > 18) digits = 18;
    if (precision < 1) precision = 1;
    if (precision > 18) precision = 18;

    const double magnitude = std::fabs(value);
    int intDigits = 1;
    // 1234.5 has a logarithm of about 3.09, so 3 + 1 = 4 integer digits; anything below 1 keeps
    // the single 0.
    if (magnitude >= 1.0) intDigits = static_cast<int>(std::floor(std::log10(magnitude))) + 1;
    // 123456789 at precision 8 has 9 integer digits and becomes 1.2345679E+08, with the regional
    // separator.
    if (intDigits > precision) {
        // Too many digits in front of the separator for the precision.
        return qvp::LocaliseNumberText(fmt::format("{:.{}E}", value, precision - 1));
    }
    // Significant digits left for the decimals; the rest is padded with zeros.
    const int leading = magnitude >= 1.0 ? intDigits : 0;
    // 1234.567 with 5 digits and precision 6 has 2 decimals left, giving 1234.57 and then three
    // padding zeros. Below 1 the leading 0 does not count as significant.
    const int decimals = std::min(digits, std::max(0, precision - leading));
    std::string text = qvp::FormatFixed(value, decimals);
    if (decimals < digits) {
        // Without decimals there is no separator yet to pad behind: 123456 at precision 6 with 2
        // digits needs one before its 00.
        if (decimals == 0) text += qvp::DecimalSeparator();
        text.append(static_cast<std::size_t>(digits - decimals), '0');
    }
    return text;
}

std::string FloatGeneralText(double value)
{
    if (!std::isfinite(value)) return std::isnan(value) ? "NAN" : (value > 0 ? "INF" : "-INF");
    if (value == 0) return "0";
    // Rounded to 15 significant digits first: the rounding may carry into
    // the next power of ten, and the exponent decides the notation.
    const std::string e = fmt::format("{:.14e}", value);
    const std::size_t ePos = e.find('e');
    // stoi takes the sign as well, so "-07" gives -7.
    const int exponent = std::stoi(e.substr(ePos + 1));
    const bool negative = e[0] == '-';
    std::string digits;
    for (std::size_t i = negative ? 1 : 0; i < ePos; ++i)
        if (e[i] != '.') digits += e[i];
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const char separator = qvp::DecimalSeparator();

    std::string text = negative ? "-" : "";
    // 0.00001 has exponent -5 and stays fixed; 0.000001 becomes 1E-06.
    if (exponent < -5 || exponent >= 15) {
        text += digits[0];
        if (digits.size() > 1) text += separator + digits.substr(1);
        text += fmt::format("E{}{:02}", exponent < 0 ? '-' : '+', std::abs(exponent));
    } else if (exponent < 0) {
        text += "0";
        text += separator;
        // 0.0025 has exponent -3 and digits 25, so two zeros go in between.
        text += std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else {
        const auto whole = static_cast<std::size_t>(exponent + 1);
        // Puts back integer zeros stripped above: 1500 has digits 15 and whole 4, so two zeros
        // follow.
        if (digits.size() <= whole) {
            text += digits + std::string(whole - digits.size(), '0');
        } else {
            text += digits.substr(0, whole);
            text += separator;
            text += digits.substr(whole);
        }
    }
    return text;
}

std::string LengthText(double metres, int digits, bool metric, bool withUnit, int precision)
{
    std::string text = FloatFixedText(FromMetres(metres, metric), digits, precision);
    if (withUnit) text += " " + LengthUnitText(metric);
    return text;
}

std::string FormatLengthText(const std::string& text, int digits, bool metric, bool withUnit)
{
    double v = 0;
    // Text that is not a number comes back unchanged; a number is taken as metres.
    if (!qvp::TryParseDouble(text, v)) return text;
    return LengthText(v, digits, metric, withUnit, 8);
}

std::string TemperatureText(double celsius, bool metric, bool withUnit, int digits, int precision)
{
    const double v = metric ? celsius : celsius * FahrenheitScale + FahrenheitOffset;
    std::string text = FloatFixedText(v, digits, precision);
    if (withUnit) text += " " + TemperatureUnitText(metric);
    return text;
}

std::string DogLegText(double radiansPer30m, int digits, bool metric, bool withUnit, int precision)
{
    // Rounded in degrees per 30 m, before the change to 100 ft, so both unit systems start from
    // the same rounded value.
    double v = RadToDegRounded(radiansPer30m, 5);
    if (!metric) v *= DogLeg30mTo100ft;
    std::string text = FloatFixedText(v, digits, precision);
    if (withUnit) text += metric ? "/30 m" : "/100 ft";
    return text;
}

std::string InclinationText(double radians, int digits, bool fromHorizontal, bool negated, int precision)
{
    double v = radians;
    if (fromHorizontal) {
        // Vertical, 0 radians, shows as -90 from the horizontal, or as 90 when negated.
        v -= QuarterTurnRadians;
        if (negated) v = -v;
    }
    return FloatFixedText(v * DegreesPerRadian, digits, precision);
}

double InclinationToRadians(double degreesShown, bool fromHorizontal, bool negated)
{
    double deg = degreesShown;
    // Undoes InclinationText: the sign is turned back before the quarter turn is added, so a
    // negated 90 gives 0.
    if (fromHorizontal) deg = (negated ? -degreesShown : degreesShown) + QuarterTurnDegrees;
    return deg / DegreesPerRadian;
}

double RadToDegRounded(double radians, int n) { return RoundToDecimals(radians * DegreesPerRadian, n); }

std::string RadToDegText(double radians, int digits, int precision)
{
    return FloatFixedText(radians * DegreesPerRadian, digits, precision);
}

double RoundToDecimals(double value, int n)
{
    const double scale = std::pow(10.0, n);
    // With n = 0, 2.5 gives ceil(2.0) = 2 and -2.5 gives ceil(-3.0) = -3.
    return std::ceil(value * scale - 0.5) / scale;
}

bool SameValue(double a, double b)
{
    // Near 9999 the tolerance is about 1e-8; the 1e-12 floor keeps values around zero comparable.
    // NaN equals nothing, not even itself.
    const double tolerance = std::max(std::min(std::fabs(a), std::fabs(b)) * 1e-12, 1e-12);
    return std::fabs(a - b) <= tolerance;
}
