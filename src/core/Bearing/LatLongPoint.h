#pragma once
// A position on a spherical Earth, with the rhumb-line (constant heading)
// bearing and distance to another, and the reading of a typed degree text.
// Texts use '.' whatever the user's locale: the bearing is copied to other
// programs and the parser's patterns allow only '.'.
#include <string>
#include <string_view>

class TLatLongPoint {
public:
    static constexpr double EarthRadiusKm = 6371.0;

    // Both in radians, north and east positive; any value is accepted.
    TLatLongPoint(double latitude, double longitude) : latitude_(latitude), longitude_(longitude) {}

    double Latitude() const { return latitude_; }
    double Longitude() const { return longitude_; }

    // Radians in (-pi, pi], clockwise from north.
    double RhumbBearing(const TLatLongPoint& to) const;
    // Degrees in [0, 360) with 3 decimals.
    std::string BearingText(const TLatLongPoint& to) const;
    // Kilometres.
    double RhumbDistance(const TLatLongPoint& to) const;
    // Kilometres with 3 decimals.
    std::string DistanceText(const TLatLongPoint& to) const;

    // Fixed notation keeping at most 7 significant digits: the value is
    // rounded to 7 significant digits first, then written with `decimals`.
    static std::string FormatFixed(double value, int decimals);
    static std::string FormatDegrees(double radians, int decimals);

private:
    double LongitudeDifference(const TLatLongPoint& to) const;
    double ProjectedLatitudeDifference(const TLatLongPoint& to) const;

    double latitude_;
    double longitude_;
};

// Decimal degrees ("45.5"), degrees and minutes ("45 30", "45 30'") or
// degrees, minutes and seconds ("45 30 36"), each with an optional sign or a
// final hemisphere letter (S and W negative). False when the text is none of
// these; `degrees` is then left as it was.
bool ParseDegrees(std::string_view text, double& degrees);
