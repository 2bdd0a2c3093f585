#pragma once
// One anti-collision entry: the other station, named by its log and key with a
// copy of its position, the distance to it and the ratio to the threshold.
// Holding a copy rather than a pointer keeps the entry valid when the other
// log renames, deletes or re-keys its stations.
#include <cstdint>
#include <string>

#include "core/Stations/DistanceComponents.h"

struct TStationDistance {
    std::string surveyName;     // log of the other station
    std::int32_t stationKey = 0;  // its depth key in that log
    bool isTieIn = false;         // the other station is that log's tie-in
    double depth = 0;
    double northSouth = 0;
    double eastWest = 0;
    double trueVerticalDepth = 0;
    TDistanceComponents components;
    // Total distance over the total of the log's minimum-distance thresholds.
    double ratio = 0;
};
