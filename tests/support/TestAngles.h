#pragma once

#include <numbers>

// Angles as the survey code holds them (radians), for writing expectations in degrees.
inline constexpr double Pi = std::numbers::pi;
inline constexpr double TwoPi = 2 * std::numbers::pi;
inline constexpr double Deg = std::numbers::pi / 180;
// One degree an hour in radians a second.
inline constexpr double DegPerHour = 1 / 206264.80624709636;
