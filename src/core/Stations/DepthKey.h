#pragma once
// Key of a depth: whole millimetres, nearest, exact halves to the lower value.
#include <cstdint>

// Computed on the depth's shortest decimal text, so 2.0005 m is an exact half
// (2000) although its binary value times 1000 rounds to 2000.5 in floating point.
// Out-of-range depths give the nearest 32-bit key; not-a-number gives 0.
std::int32_t DepthKey(double depthMetres);
