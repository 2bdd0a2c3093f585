#pragma once
// The minimum curvature pass over a run of stations, written once for any
// vector width: V names the vector type, its operations and the vector maths
// (SLEEF). Each file that includes this defines V for one instruction set and
// is compiled for it; the kernel then lives in that file's unnamed namespace,
// so no function compiled for a wider instruction set is shared with the
// others. Plain operators on the vector types and V's functions only: no
// standard-library inline functions, which the linker could merge across
// instruction sets.
//
// The arithmetic is that of SurveyCourse::MinimumCurvature and
// SurveyCourse::Closure, with SLEEF's 1-ulp sine, cosine, arc sine and arc
// tangent in place of the C library's, and two shortcuts that need no
// further function: the ratio factor's tan(beta/2) is the half chord's sine
// over its cosine, and the section and left/right are the position's north
// and east turned to the plane. Each lane gives the same bits whatever its
// place in the run.
#include <cstddef>

#include "core/Stations/CourseArrays.h"

namespace {

using SurveyCourse::TCourseArrays;

template <class V>
struct TMinimumCurvatureKernel {
    using T = typename V::T;
    static constexpr std::size_t W = V::Width;
    static constexpr double Pi = 3.141592653589793238462643383279502884;

    // Sines and cosines of every station: sin I, cos I and the horizontal
    // part of the unit tangent, sin I cos A and sin I sin A.
    static void Angles(const double* inc, const double* azi, double* sinI, double* cosI, double* northT,
                       double* eastT)
    {
        const typename V::T2 i = V::SinCos(V::Load(inc));
        const typename V::T2 a = V::SinCos(V::Load(azi));
        V::Store(sinI, i.x);
        V::Store(cosI, i.y);
        V::Store(northT, i.x * a.y);
        V::Store(eastT, i.x * a.x);
    }

    // Courses k .. k+W-1, from station k to k+1: the steps and the dog leg.
    static void Courses(const TCourseArrays& r, std::size_t k, const double* depth, const double* inc,
                        const double* azi, const double* sinI, const double* cosI, const double* northT,
                        const double* eastT, double* course, double* north, double* east, double* vertical,
                        double* dogLeg)
    {
        const T one = V::Set(1.0), two = V::Set(2.0), half = V::Set(0.5), zero = V::Set(0.0);
        const T md = V::Load(depth + k + 1) - V::Load(depth + k);
        const T i1 = V::Load(inc + k), i2 = V::Load(inc + k + 1);
        const T a1 = V::Load(azi + k), a2 = V::Load(azi + k + 1);
        const T sinI1 = V::Load(sinI + k), sinI2 = V::Load(sinI + k + 1);
        const T straightLimit = V::Set(r.straight);
        const auto straight = V::And(V::LessEqual(V::Abs(i2 - i1), straightLimit),
                                     V::LessEqual(V::Abs(a2 - a1), straightLimit));
        // Dog leg from the half chord, as SurveyCourse::DogLegAngle.
        const T halfI = V::Sin((i2 - i1) / two);
        const T halfA = V::Sin((a2 - a1) / two);
        const T across = sinI1 * sinI2 * halfA * halfA;
        const T sinSquare = V::Max(halfI * halfI + across, zero);
        const auto small = V::LessEqual(sinSquare, half);
        // tan(beta/2) from the half chord itself: sqrt(sin^2) / sqrt(cos^2).
        const T sinHalf = V::Sqrt(sinSquare);
        T beta = two * V::Asin(sinHalf);
        T cosHalf = V::Sqrt(one - sinSquare);
        if (!V::All(small)) {
            const T cosHalfI = V::Cos((i2 - i1) / two);
            const T cosSquare = V::Max(cosHalfI * cosHalfI - across, zero);
            const T wide = V::Sqrt(cosSquare);
            beta = V::Select(small, beta, two * V::Atan2(sinHalf, wide));
            cosHalf = V::Select(small, cosHalf, wide);
        }
        // A bend: the ratio factor of the arc, tan(beta/2) * 2/beta (1 for the
        // smallest angle, where the tangent is the angle); a straight course:
        // balanced tangential.
        const T smallest = V::Set(r.smallestDogLeg);
        const auto tiny = V::LessEqual(V::Abs(beta), smallest);
        const T bent = V::Select(tiny, smallest, beta);
        const T rf = V::Select(tiny, one, sinHalf / cosHalf * (two / bent));
        const T halfCourse = V::Select(straight, md / two, md / two * rf);
        V::Store(course + k, md);
        V::Store(north + k, (V::Load(northT + k) + V::Load(northT + k + 1)) * halfCourse);
        V::Store(east + k, (V::Load(eastT + k) + V::Load(eastT + k + 1)) * halfCourse);
        V::Store(vertical + k, (V::Load(cosI + k) + V::Load(cosI + k + 1)) * halfCourse);
        const T rateAngle = V::Select(straight, beta, bent);
        const T minimumCourse = V::Set(r.minimumCourse);
        V::Store(dogLeg + k, V::Select(V::Less(md, minimumCourse), minimumCourse,
                                       rateAngle * V::Set(r.dogLegCourse) / md));
    }

    // North as the closure takes it: a point on the axis lies just off the origin.
    static T ClosureNorth(const TCourseArrays& r, T north)
    {
        const T minimum = V::Set(r.minimumClosure);
        return V::Select(V::Less(V::Abs(north), minimum), minimum, north);
    }

    // cos(plane - direction) * distance and its sine, from the position's
    // own north and east parts: no angle rounded on the way. One place for
    // both the closures and a new plane, so the two give the same bits.
    static void Sections(const TCourseArrays& r, std::size_t k, T n, T e, double* section, double* leftRight)
    {
        const T cosPlane = V::Set(r.cosPlane), sinPlane = V::Set(r.sinPlane);
        V::Store(section + k, cosPlane * n + sinPlane * e);
        V::Store(leftRight + k, cosPlane * e - sinPlane * n);
    }

    // Closures k .. k+W-1 of the summed positions, as SurveyCourse::Closure.
    static void Closures(const TCourseArrays& r, std::size_t k, const double* northSum,
                         const double* eastSum, double* distance, double* direction, double* section,
                         double* leftRight)
    {
        const T e = V::Load(eastSum + k);
        const T n = ClosureNorth(r, V::Load(northSum + k));
        // fmod(atan2 + 4 pi, 2 pi) exactly: the sum lies within pi of 4 pi, so
        // the remainder is one subtraction of 4 pi or 2 pi, exact either way.
        const T twoPi = V::Set(2.0 * Pi), fourPi = V::Set(4.0 * Pi);
        const T y = V::Atan2(e, n) + fourPi;
        const T dir = V::Select(V::GreaterEqual(y, fourPi), y - fourPi, y - twoPi);
        const T dist = V::Sqrt(n * n + e * e);
        V::Store(direction + k, dir);
        V::Store(distance + k, dist);
        Sections(r, k, n, e, section, leftRight);
    }

    // Runs `chunk(k, …)` over [0, count) in vectors; the last, partial one
    // works on copies padded with the last element, so it too runs the
    // vector code and its lanes give the bits a full vector would.
    template <std::size_t In, std::size_t Out, std::size_t Ahead, class TChunk>
    static void ForEach(std::size_t count, const double* const (&in)[In], double* const (&out)[Out],
                        const TChunk& chunk)
    {
        std::size_t k = 0;
        for (; k + W <= count; k += W) chunk(k, in, out);
        if (k == count) return;
        double inCopy[In][W + Ahead];
        double outCopy[Out][W];
        const double* inPointers[In];
        double* outPointers[Out];
        const std::size_t left = count - k;
        for (std::size_t a = 0; a < In; ++a) {
            for (std::size_t j = 0; j < W + Ahead; ++j) inCopy[a][j] = in[a][k + (j < left + Ahead ? j : left + Ahead - 1)];
            inPointers[a] = inCopy[a];
        }
        for (std::size_t a = 0; a < Out; ++a) outPointers[a] = outCopy[a];
        chunk(0, inPointers, outPointers);
        for (std::size_t a = 0; a < Out; ++a)
            for (std::size_t j = 0; j < left; ++j) out[a][k + j] = outCopy[a][j];
    }

    static void Run(const TCourseArrays& r)
    {
        const std::size_t n = r.stations;
        if (n < 2) return;
        if (r.sectionsOnly) {
            ForEach<2, 2, 0>(n - 1, {r.north, r.east}, {r.section, r.leftRight},
                             [&r](std::size_t k, const double* const(&in)[2], double* const(&out)[2]) {
                Sections(r, k, ClosureNorth(r, V::Load(in[0] + k)), V::Load(in[1] + k), out[0], out[1]);
            });
            return;
        }
        ForEach<2, 4, 0>(n, {r.inclination, r.azimuth}, {r.sinI, r.cosI, r.northT, r.eastT},
                         [](std::size_t k, const double* const (&in)[2], double* const (&out)[4]) {
                             Angles(in[0] + k, in[1] + k, out[0] + k, out[1] + k, out[2] + k, out[3] + k);
                         });
        ForEach<7, 5, 1>(n - 1,
                         {r.depth, r.inclination, r.azimuth, r.sinI, r.cosI, r.northT, r.eastT},
                         {r.course, r.north, r.east, r.vertical, r.dogLeg},
                         [&r](std::size_t k, const double* const (&in)[7], double* const (&out)[5]) {
                             Courses(r, k, in[0], in[1], in[2], in[3], in[4], in[5], in[6], out[0], out[1],
                                     out[2], out[3], out[4]);
                         });
        // Positions add up from the start in order, as station by station.
        double north = r.startNorth, east = r.startEast, vertical = r.startVertical;
        for (std::size_t k = 0; k + 1 < n; ++k) {
            north += r.north[k];
            east += r.east[k];
            vertical += r.vertical[k];
            r.north[k] = north;
            r.east[k] = east;
            r.vertical[k] = vertical;
        }
        ForEach<2, 4, 0>(n - 1, {r.north, r.east}, {r.distance, r.direction, r.section, r.leftRight},
                         [&r](std::size_t k, const double* const (&in)[2], double* const (&out)[4]) {
                             Closures(r, k, in[0], in[1], out[0], out[1], out[2], out[3]);
                         });
    }
};

}  // namespace
