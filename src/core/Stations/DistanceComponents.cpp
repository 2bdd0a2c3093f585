/*
 * Builds, resets, compares and serialises a distance split into components. The constructor
 * derives the total from the parts, whereas reading JSON takes all four values as stored, so a
 * total read back need not match its components.
 */
#include "core/Stations/DistanceComponents.h"

#include <cmath>

#include "core/common/JsonText.h"

TDistanceComponents::TDistanceComponents(double eastWest_, double northSouth_, double trueDepth_)
    : totalDistance(std::sqrt(eastWest_ * eastWest_ + northSouth_ * northSouth_ + trueDepth_ * trueDepth_)),
      eastWest(eastWest_), northSouth(northSouth_), trueDepth(trueDepth_)
{
}

void TDistanceComponents::Clear() { *this = TDistanceComponents(); }

bool TDistanceComponents::operator==(const TDistanceComponents& other) const
{
    // The tolerance is absolute and inclusive, and applies to each value separately: totals of 5.0
    // and 5.000005 match, 5.0 and 5.00002 do not. A not-a-number value fails its comparison, so
    // such an object does not even equal itself.
    constexpr double tolerance = 0.00001;
    return std::fabs(totalDistance - other.totalDistance) <= tolerance &&
           std::fabs(eastWest - other.eastWest) <= tolerance &&
           std::fabs(northSouth - other.northSouth) <= tolerance &&
           std::fabs(trueDepth - other.trueDepth) <= tolerance;
}

void TDistanceComponents::WriteJson(TJson& object) const
{
    object["Total Distance"] = JsonDoubleText(totalDistance);
    object["East West"] = JsonDoubleText(eastWest);
    object["North South"] = JsonDoubleText(northSouth);
    object["True Depth"] = JsonDoubleText(trueDepth);
}

void TDistanceComponents::ReadJson(const TJson& object)
{
    totalDistance = JsonReadDouble("Total Distance", &object);
    eastWest = JsonReadDouble("East West", &object);
    northSouth = JsonReadDouble("North South", &object);
    trueDepth = JsonReadDouble("True Depth", &object);
}
