#pragma once
// Colour scales of a station's distance to another log, as the ratio of the
// distance to that log's minimum-distance threshold. Not-a-number takes the
// last row of each scale.
#include "core/Stations/QualityControl.h"

// Small ratios are close to the other well: red below 1.1 through to green.
TColourRef CollisionRatioColour(double ratio);
// Large ratios are far from the plan: red above 1 through to dark green.
TColourRef PlanRatioColour(double ratio);
