/*
 * Works out course and distance along a rhumb line, the path of constant bearing, between two
 * points held in radians, and converts between angles and text. Bearing and distance both build on
 * the same two differences, the shorter one in longitude and the one in projected latitude. The
 * text methods pass their results through FormatFixed, which sets the rounding. ParseDegrees goes
 * the other way and yields degrees, not radians.
 */
#include "core/Bearing/LatLongPoint.h"

#include <charconv>
#include <cmath>
#include <numbers>
#include <regex>
#include <string>

#include <fmt/format.h>

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double TwoPi = 2.0 * std::numbers::pi;
constexpr double QuarterPi = std::numbers::pi / 4.0;

// Removes blanks and control characters at both ends. The cast keeps bytes above 127 from counting
// as negative, and so as blanks, where char is signed.
std::string_view Trim(std::string_view t)
{
    while (!t.empty() && static_cast<unsigned char>(t.front()) <= ' ') t.remove_prefix(1);
    while (!t.empty() && static_cast<unsigned char>(t.back()) <= ' ') t.remove_suffix(1);
    return t;
}

// Unsigned whole numbers only: the sign is taken from the text as a whole.
bool ToUnsigned(std::string_view text, int& value)
{
    if (text.empty()) return false;
    // The end pointer must reach the end of the text, or "12x" would pass as 12; a number too
    // large for int is reported through the error code.
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && ptr == text.data() + text.size() && value >= 0;
}

bool ToUnsignedDecimal(std::string_view text, double& value)
{
    // The caller has taken the sign off already, so a minus here is an error; the fixed format
    // below also rules out exponents.
    if (text.empty() || text.front() == '-') return false;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    return ec == std::errc() && ptr == text.data() + text.size() && std::isfinite(value);
}

std::string_view WithoutMinuteMark(std::string_view minutes)
{
    if (!minutes.empty() && minutes.back() == '\'') minutes.remove_suffix(1);
    return minutes;
}

}  // namespace

double TLatLongPoint::LongitudeDifference(const TLatLongPoint& to) const
{
    // Takes the short way round: from 179 to -179 degrees the plain difference is -358, which
    // becomes 2 degrees east. One turn is enough while both longitudes lie within half a turn of
    // zero.
    double difference = to.longitude_ - longitude_;
    if (std::abs(difference) > Pi) difference = difference > 0 ? difference - TwoPi : difference + TwoPi;
    return difference;
}

double TLatLongPoint::ProjectedLatitudeDifference(const TLatLongPoint& to) const
{
    // Difference of the two latitudes on a Mercator map, where a rhumb line is straight. It is
    // positive towards the north and zero for equal latitudes.
    return std::log(std::tan(to.latitude_ / 2 + QuarterPi) / std::tan(latitude_ / 2 + QuarterPi));
}

double TLatLongPoint::RhumbBearing(const TLatLongPoint& to) const
{
    // East comes first and north second, so north is 0 and angles grow clockwise: due east gives a
    // quarter turn, due west minus a quarter.
    return std::atan2(LongitudeDifference(to), ProjectedLatitudeDifference(to));
}

std::string TLatLongPoint::BearingText(const TLatLongPoint& to) const
{
    // Adding a turn before the remainder makes western bearings positive: -90 degrees is shown as
    // "270.000".
    return FormatDegrees(std::fmod(RhumbBearing(to) + TwoPi, TwoPi), 3);
}

double TLatLongPoint::RhumbDistance(const TLatLongPoint& to) const
{
    const double dLatitude = to.latitude_ - latitude_;
    const double dProjected = ProjectedLatitudeDifference(to);
    const double dLongitude = LongitudeDifference(to);
    // Along a parallel the projected difference vanishes and the ratio becomes the parallel's scale.
    const double q = std::abs(dProjected) <= 1e-10 ? std::cos(latitude_) : dLatitude / dProjected;
    // The factor q shrinks the longitude part to the scale of the latitude: along the 60th
    // parallel it is 0.5, so 2 degrees of longitude count as 1 degree of arc.
    const double s = dLatitude * dLatitude + q * q * dLongitude * dLongitude;
    return s > 0 ? std::sqrt(s) * EarthRadiusKm : 0.0;
}

std::string TLatLongPoint::DistanceText(const TLatLongPoint& to) const { return FormatFixed(RhumbDistance(to), 3); }

std::string TLatLongPoint::FormatFixed(double value, int decimals)
{
    // Caught first, since the rounding below goes through decimal digits that these values do not
    // have.
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    if (decimals < 0) decimals = 0;
    if (decimals > 18) decimals = 18;
    // Decimal rounding to 7 significant digits, through the shortest exact text of that rounding.
    const std::string significant = fmt::format("{:.6e}", value);
    // Reads the rounded text back, so later decimals come from the rounded value: 123.456789
    // becomes 123.4568 and prints as "123.457" with three decimals, and 1234567.89 prints as
    // "1234568.000".
    double rounded = 0;
    std::from_chars(significant.data(), significant.data() + significant.size(), rounded);
    std::string text = fmt::format("{:.{}f}", rounded, decimals);
    // A value that rounds to zero is shown without a sign.
    if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
    return text;
}

std::string TLatLongPoint::FormatDegrees(double radians, int decimals)
{
    return FormatFixed(radians * 180.0 / Pi, decimals);
}

// Accepts decimal degrees, degrees with minutes, or degrees with minutes and seconds, each with a
// leading minus or a closing compass letter. The result is written only on success, so the
// caller's value survives a false.
bool ParseDegrees(std::string_view text, double& degrees)
{
    // Built once; a function-local static is initialised once even when threads race.
    static const std::regex decimalForm(R"(^-?[0-9]{1,3}(\.[0-9]{1,10})?[EWNS]?$)");
    static const std::regex minutesForm(R"(^-?[0-9]{1,3} [0-6]?[0-9]'?[EWNS]?$)");
    static const std::regex secondsForm(R"(^-?[0-9]{1,3} [0-6]?[0-9]'? [0-6]?[0-9][EWNS]?$)");

    text = Trim(text);
    // No form is longer than "-123 45' 67S" or "-123.1234567890S"; a pasted page is not handed to the matcher.
    if (text.empty() || text.size() > 16) return false;
    const std::string whole(text);
    enum class EForm { Decimal, Minutes, Seconds } form;
    // The forms exclude each other by their number of blanks (none, one or two), so the order of
    // the tests does not matter.
    if (std::regex_match(whole, decimalForm))
        form = EForm::Decimal;
    else if (std::regex_match(whole, minutesForm))
        form = EForm::Minutes;
    else if (std::regex_match(whole, secondsForm))
        form = EForm::Seconds;
    else
        return false;

    // The sign is the text's: "-0 30" is half a degree south or west, though its degree number is 0.
    bool negative = false;
    if (text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    // The text can't be empty here, even after losing its minus, because each form requires a
    // digit.
    const char last = text.back();
    if (last == 'N' || last == 'E' || last == 'S' || last == 'W') {
        if (negative) return false;  // "-45S" says south twice, or contradicts itself
        negative = last == 'S' || last == 'W';
        text.remove_suffix(1);
    }

    double value = 0;
    if (form == EForm::Decimal) {
        if (!ToUnsignedDecimal(text, value)) return false;
    } else {
        // With minutes only, both searches find the same blank; with seconds they enclose the
        // minutes.
        const auto firstBlank = text.find(' ');
        const auto lastBlank = text.rfind(' ');
        int wholeDegrees = 0, minutes = 0, seconds = 0;
        if (!ToUnsigned(text.substr(0, firstBlank), wholeDegrees)) return false;
        if (form == EForm::Minutes) {
            if (!ToUnsigned(WithoutMinuteMark(text.substr(firstBlank + 1)), minutes)) return false;
        } else {
            // The length leaves out both blanks: in "12 34 56" they stand at 2 and 5, so two
            // characters from position 3 give "34".
            if (!ToUnsigned(WithoutMinuteMark(text.substr(firstBlank + 1, lastBlank - firstBlank - 1)), minutes))
                return false;
            if (!ToUnsigned(text.substr(lastBlank + 1), seconds)) return false;
        }
        // "12 30 36" gives 12 + 0.5 + 0.01 = 12.51.
        value = wholeDegrees + minutes / 60.0 + seconds / 3600.0;
    }
    // The sign is applied to the whole sum, so "-12 30" is -12.5 and not -11.5.
    degrees = negative ? -value : value;
    return true;
}
