#pragma once
// A distance between two stations split into its components (metres); also
// used for distance thresholds.
#include "core/common/JsonHelper.h"

struct TDistanceComponents {
    double totalDistance = 0;
    double eastWest = 0;
    double northSouth = 0;
    double trueDepth = 0;

    TDistanceComponents() = default;
    // The total is the length of the three components.
    TDistanceComponents(double eastWest, double northSouth, double trueDepth);
    void Clear();

    bool operator==(const TDistanceComponents& other) const;
    // Members "Total Distance", "East West", "North South", "True Depth" as
    // number texts; the total is read as stored.
    void WriteJson(TJson& object) const;
    void ReadJson(const TJson& object);
};
