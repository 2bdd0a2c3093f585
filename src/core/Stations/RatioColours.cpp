/*
 * Maps a distance ratio to a colour by walking a table and taking the first row whose strict
 * comparison holds, with a fallback colour past the end.
 */
#include "core/Stations/RatioColours.h"

namespace {

struct TScaleRow {
    double bound;
    TColourRef colour;
};

constexpr TScaleRow CollisionScale[] = {
    {1.1, 0x262DDE}, {1.2, 0x4A6AFB}, {1.3, 0x91AEFC}, {1.4, 0xD9E5FE},
    {1.5, 0xE9F8ED}, {1.6, 0xB3E4BA}, {1.7, 0x76C474},
};
constexpr TColourRef CollisionFar = 0x54A331;

constexpr TScaleRow PlanScale[] = {
    {1.0, 0x262DDE},  {0.95, 0x4A6AFB}, {0.8, 0x91AEFC}, {0.75, 0xD9E5FE},
    {0.7, 0xE9F8ED},  {0.65, 0xB3E4BA}, {0.6, 0x76C474}, {0.55, 0x54A331},
};
constexpr TColourRef PlanOn = 0x2C6D00;

}  // namespace

TColourRef CollisionRatioColour(double ratio)
{
    // Bounds must ascend for the first match to be right; exactly 1.1 falls to the 1.2 row.
    for (const auto& row : CollisionScale)
        if (ratio < row.bound) return row.colour;
    return CollisionFar;
}

TColourRef PlanRatioColour(double ratio)
{
    // Here bounds must descend; exactly 1.0 falls to the 0.95 row.
    for (const auto& row : PlanScale)
        if (ratio > row.bound) return row.colour;
    return PlanOn;
}
