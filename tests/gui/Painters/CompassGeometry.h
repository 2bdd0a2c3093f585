#pragma once
// The compass's geometry and colour rules, written out for the tests apart
// from the painter: the layout table by R = trunc(min(cx, cy) - 10), points
// at an angle clockwise from the top, lightened and darkened colours.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include <QPoint>

namespace CompassGeometry {

constexpr double Deg = std::numbers::pi / 180;

struct TLayout {
    double base, spacing, rings;
    int labelFont, scaleFont;
    double Radius(double ring) const { return base + ring * spacing; }
};

inline TLayout LayoutFor(int width, int height)
{
    const int r = static_cast<int>(std::trunc(std::min(width / 2, height / 2) - 10.0));
    if (r < 138) return {40, 11, 6, 9, 7};
    if (r < 156) return {50, 12, std::trunc((r - 50) / 12.0), 11, 7};
    if (r < 264) return {60, std::trunc((r - 60) / 10.0), 10, 13, 8};
    return {70, 22, std::trunc((r - 70) / 22.0), 16, 8};
}

// The pixel at `degrees` clockwise from the top, `radius` from the centre
// of a picture of this size.
inline QPoint PointAt(int width, int height, double degrees, double radius)
{
    return QPoint(static_cast<int>(std::trunc(width / 2 + radius * std::sin(degrees * Deg))),
                  static_cast<int>(std::trunc(height / 2 - radius * std::cos(degrees * Deg))));
}

// Each channel c becomes c + (255 - c) x 0.85, truncated.
inline std::uint32_t Lightened(std::uint32_t bgr)
{
    std::uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int c = static_cast<int>((bgr >> shift) & 0xFF);
        out |= static_cast<std::uint32_t>(std::min(255, static_cast<int>(c + (255 - c) * 0.85))) << shift;
    }
    return out;
}

// Each channel c becomes c x 0.85, truncated.
inline std::uint32_t Darkened(std::uint32_t bgr)
{
    std::uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int c = static_cast<int>((bgr >> shift) & 0xFF);
        out |= static_cast<std::uint32_t>(static_cast<int>(c * 0.85)) << shift;
    }
    return out;
}

}  // namespace CompassGeometry
