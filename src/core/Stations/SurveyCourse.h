#pragma once
// The arithmetic of one survey course and of a station's closure, shared by
// the station-by-station calculation and the whole-log pass so both give the
// same bits. Plain values in, plain values out: no locks, no stations.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "core/Stations/CourseArrays.h"

namespace SurveyCourse {

inline constexpr double Pi = std::numbers::pi;
inline constexpr double TwoPi = 2.0 * std::numbers::pi;
inline constexpr double FourPi = 4.0 * std::numbers::pi;
// Positions, closures and sections closer than this count as one point.
inline constexpr double MinimumClosure = 0.00001;
// Dog leg stored for a course shorter than MinimumCourse.
inline constexpr double MinimumCourse = 0.0001;
inline constexpr double MinimumCurvatureStraight = 0.0001;
inline constexpr double RadiusOfCurvatureStraight = 0.00001;
inline constexpr double SmallestDogLegAngle = 1e-10;
inline constexpr double DogLegCourse = 30.0;

enum class EMethod : std::uint8_t { MinimumCurvature, RadiusOfCurvature, BalancedTangential, AverageAngle };

// A station's survey angles with their sines and cosines, worked out once and
// used by both courses that meet at the station.
struct TAngles {
    double inc = 0, azi = 0;
    double sinI = 0, cosI = 1, sinA = 0, cosA = 1;
    // sin I cos A and sin I sin A: the horizontal part of the unit tangent.
    double north = 0, east = 0;

    static TAngles Of(double inclination, double azimuth)
    {
        TAngles a;
        a.inc = inclination;
        a.azi = azimuth;
        a.sinI = std::sin(inclination);
        a.cosI = std::cos(inclination);
        a.sinA = std::sin(azimuth);
        a.cosA = std::cos(azimuth);
        a.north = a.sinI * a.cosA;
        a.east = a.sinI * a.sinA;
        return a;
    }
};

// Dog-leg angle between two survey directions from the half chord between
// their unit tangents: sin^2(beta/2) = sin^2(dI/2) + sin I1 sin I2 sin^2(dA/2)
// and cos^2(beta/2) the rest. Unlike acos(cos dI - sin I1 sin I2 (1 - cos dA))
// it keeps full precision on nearly straight courses, where the cosine form
// rounds away everything below about 1e-8 rad.
inline double DogLegAngle(const TAngles& a1, const TAngles& a2)
{
    const double halfI = std::sin((a2.inc - a1.inc) / 2.0);
    const double halfA = std::sin((a2.azi - a1.azi) / 2.0);
    const double across = a1.sinI * a2.sinI * halfA * halfA;
    const double sinSquare = std::max(0.0, halfI * halfI + across);
    // The arc sine is well conditioned up to 90 deg of dog leg; beyond, the
    // half chord's cosine keeps turns near 180 deg exact as well.
    if (sinSquare <= 0.5) return 2.0 * std::asin(std::sqrt(sinSquare));
    const double cosHalfI = std::cos((a2.inc - a1.inc) / 2.0);
    const double cosSquare = std::max(0.0, cosHalfI * cosHalfI - across);
    return 2.0 * std::atan2(std::sqrt(sinSquare), std::sqrt(cosSquare));
}

// The former arc-cosine form, kept to show the two agree on ordinary courses.
inline double DogLegAngleByCosine(double i1, double a1, double i2, double a2)
{
    // Rounding can push the cosine just past 1 for nearly parallel stations.
    const double cosBeta = std::cos(i2 - i1) - std::sin(i1) * std::sin(i2) * (1.0 - std::cos(a2 - a1));
    return std::acos(std::clamp(cosBeta, -1.0, 1.0));
}

// sin(x)/x, 1 at 0.
inline double Sinc(double x) { return std::fabs(x) < 1e-8 ? 1.0 - x * x / 6.0 : std::sin(x) / x; }

// Azimuth change the short way round, in (-pi, pi]: a course from 359 deg to
// 1 deg turns 2 deg through north, not 358 deg the other way.
inline double AzimuthChange(double a1, double a2)
{
    double d = std::fmod(a2 - a1, TwoPi);
    if (d > Pi) d -= TwoPi;
    if (d <= -Pi) d += TwoPi;
    return d;
}

// Displacement of one course and its dog leg (radians per 30 m).
struct TStep {
    double north = 0, east = 0, vertical = 0, dogLeg = 0;
};

inline double DogLegRate(double beta, double md) { return md < MinimumCourse ? MinimumCourse : beta * DogLegCourse / md; }

inline TStep BalancedTangential(double md, const TAngles& a1, const TAngles& a2)
{
    const double half = md / 2.0;
    return {(a1.north + a2.north) * half, (a1.east + a2.east) * half, (a1.cosI + a2.cosI) * half,
            DogLegRate(DogLegAngle(a1, a2), md)};
}

inline TStep MinimumCurvature(double md, const TAngles& a1, const TAngles& a2)
{
    if (std::fabs(a2.inc - a1.inc) <= MinimumCurvatureStraight &&
        std::fabs(a2.azi - a1.azi) <= MinimumCurvatureStraight)
        return BalancedTangential(md, a1, a2);
    double beta = DogLegAngle(a1, a2);
    if (std::fabs(beta) <= SmallestDogLegAngle) beta = SmallestDogLegAngle;
    const double rf = std::tan(beta / 2.0) * (2.0 / beta);
    const double half = md / 2.0 * rf;
    return {(a1.north + a2.north) * half, (a1.east + a2.east) * half, (a1.cosI + a2.cosI) * half,
            DogLegRate(beta, md)};
}

inline TStep RadiusOfCurvature(double md, const TAngles& a1, const TAngles& a2)
{
    if (std::fabs(a2.inc - a1.inc) <= RadiusOfCurvatureStraight &&
        std::fabs(a2.azi - a1.azi) <= RadiusOfCurvatureStraight)
        return BalancedTangential(md, a1, a2);
    // The arc formulas (cos I1 - cos I2)(sin A2 - sin A1)/(dI dA) and so on,
    // rewritten with half-angle products so they stay exact as dI or dA
    // tends to 0 (a hold or a pure build) instead of dividing 0 by 0.
    const double dI = a2.inc - a1.inc;
    const double dA = AzimuthChange(a1.azi, a2.azi);
    const double meanI = a1.inc + dI / 2.0;
    const double meanA = a1.azi + dA / 2.0;
    const double horizontal = md * std::sin(meanI) * Sinc(dI / 2.0);  // md (cos I1 - cos I2) / dI
    const double turn = Sinc(dA / 2.0);
    return {horizontal * std::cos(meanA) * turn, horizontal * std::sin(meanA) * turn,
            md * std::cos(meanI) * Sinc(dI / 2.0), DogLegRate(DogLegAngle(a1, a2), md)};
}

inline TStep AverageAngle(double md, const TAngles& a1, const TAngles& a2)
{
    const double meanI = (a1.inc + a2.inc) / 2.0;
    // Mean direction the short way round: 359 deg and 1 deg average to north.
    const double meanA = a1.azi + AzimuthChange(a1.azi, a2.azi) / 2.0;
    return {std::sin(meanI) * md * std::cos(meanA), std::sin(meanI) * md * std::sin(meanA), std::cos(meanI) * md,
            DogLegRate(DogLegAngle(a1, a2), md)};
}

inline TStep Step(EMethod method, double md, const TAngles& a1, const TAngles& a2)
{
    switch (method) {
    case EMethod::RadiusOfCurvature: return RadiusOfCurvature(md, a1, a2);
    case EMethod::BalancedTangential: return BalancedTangential(md, a1, a2);
    case EMethod::AverageAngle: return AverageAngle(md, a1, a2);
    case EMethod::MinimumCurvature: break;
    }
    return MinimumCurvature(md, a1, a2);
}

// Closure distance and direction from the frame's origin, and the closure's
// projection on and across the vertical-section plane.
struct TClosure {
    double distance = 0, direction = 0, section = 0, leftRight = 0;
};

inline TClosure Closure(double northSouth, double eastWest, double plane)
{
    // A point on the axis still gets a direction: north, just off the origin.
    const double north = std::fabs(northSouth) < MinimumClosure ? MinimumClosure : northSouth;
    TClosure c;
    c.direction = std::fmod(std::atan2(eastWest, north) + FourPi, TwoPi);
    c.distance = std::sqrt(north * north + eastWest * eastWest);
    c.section = std::cos(plane - c.direction) * c.distance;
    c.leftRight = -std::sin(plane - c.direction) * c.distance;
    return c;
}

}  // namespace SurveyCourse

namespace SurveyCourse {

// Courses, positions and closures of a run of stations by the method: the
// minimum curvature in vectors (see CourseArrays.h; `kernel` picks a
// version, the widest this processor runs by default), the other methods
// station by station as above.
void CalculateRun(EMethod method, const TCourseArrays& run, TMinimumCurvatureKernelFunction kernel = nullptr);

// A run of consecutive stations in contiguous arrays. Element 0 of depth,
// inclination and azimuth is the station the run starts from (the tie-in or
// the last station kept); its coordinates are `start`.
struct TRun {
    std::vector<double> depth, inclination, azimuth;
    double startNorth = 0, startEast = 0, startVertical = 0;
    // Results, one element per station after the first.
    std::vector<double> course, north, east, vertical, dogLeg;
    std::vector<double> closureDistance, closureDirection, verticalSection, leftRight;
    // Working space, one element per station.
    std::vector<double> sinI, cosI, northT, eastT;

    void Resize(std::size_t stations);
    // Courses, positions and closures of every station after the first.
    void Calculate(EMethod method, double plane, TMinimumCurvatureKernelFunction kernel = nullptr);
};

}  // namespace SurveyCourse
