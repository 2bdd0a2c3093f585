#pragma once
// Unit conversions and number texts. Internal units: metres, radians,
// degrees Celsius, radians per 30 m. `metric` false shows feet and Fahrenheit.
#include <string>

namespace Convert {

inline constexpr double FeetPerMetre = 3.2808398950132;
inline constexpr double FahrenheitScale = 1.8;
inline constexpr double FahrenheitOffset = 32.0;
inline constexpr double DogLeg30mTo100ft = 1.0159999999999763;
inline constexpr double DegreesPerRadian = 57.29577951308232;
inline constexpr double QuarterTurnRadians = 1.5707963267948966;
inline constexpr double QuarterTurnDegrees = 90.0;

}  // namespace Convert

std::string LengthUnitText(bool metric);
std::string TemperatureUnitText(bool metric);
double ToMetres(double displayLength, bool metric);
double FromMetres(double metres, bool metric);
std::string LengthText(double metres, int digits, bool metric, bool withUnit, int precision);
std::string FormatLengthText(const std::string& text, int digits, bool metric, bool withUnit);
std::string TemperatureText(double celsius, bool metric, bool withUnit, int digits, int precision);
std::string DogLegText(double radiansPer30m, int digits, bool metric, bool withUnit, int precision);
std::string InclinationText(double radians, int digits, bool fromHorizontal, bool negated, int precision);
double InclinationToRadians(double degreesShown, bool fromHorizontal, bool negated);
double RadToDegRounded(double radians, int n);
std::string RadToDegText(double radians, int digits, int precision);
// Fixed-point text: `digits` decimals, at most `precision` significant digits,
// regional separator; scientific when the integer part needs more digits.
std::string FloatFixedText(double value, int digits, int precision);
// General text: 15 significant digits, trailing zeros dropped, regional
// separator; fixed notation unless the magnitude is below 0.00001 or needs
// more than 15 integer digits, then d.dddE+XX.
std::string FloatGeneralText(double value);
// Nearest multiple of 10^-n; an exact half goes toward minus infinity.
double RoundToDecimals(double value, int n);
// Equality with the relative tolerance max(min(|a|, |b|) * 1e-12, 1e-12); the
// test that tells an unset 9999 from a real value.
bool SameValue(double a, double b);
