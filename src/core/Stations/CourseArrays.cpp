/*
 * Chooses the minimum curvature kernel for the processor and lays out the arrays it works on.
 * AvailableKernels lists the usable versions in order of preference, MinimumCurvatureKernels keeps
 * that list for the life of the program, and RunMinimumCurvature calls its first entry. TScalar
 * supplies the kernel template with one-lane operations, so the same algorithm also runs without
 * vector instructions.
 */
#include "core/Stations/CourseArrays.h"

#include <cmath>

#include "core/Stations/MinimumCurvatureKernel.h"

namespace {

// One lane with the C library's functions: where no vector version runs.
struct TScalar {
    using T = double;
    using M = bool;
    struct T2 {
        T x, y;
    };
    static constexpr std::size_t Width = 1;
    static T Load(const double* p) { return *p; }
    static void Store(double* p, T v) { *p = v; }
    static T Set(double v) { return v; }
    static T Abs(T v) { return std::fabs(v); }
    // When either argument is NaN the comparison fails and b is returned, so the order of the
    // arguments matters.
    static T Max(T a, T b) { return a > b ? a : b; }
    static T Sqrt(T v) { return std::sqrt(v); }
    static M Less(T a, T b) { return a < b; }
    static M LessEqual(T a, T b) { return a <= b; }
    static M GreaterEqual(T a, T b) { return a >= b; }
    static M And(M a, M b) { return a && b; }
    static bool All(M m) { return m; }
    static T Select(M m, T whenSet, T otherwise) { return m ? whenSet : otherwise; }
    static T Sin(T v) { return std::sin(v); }
    static T Cos(T v) { return std::cos(v); }
    static T2 SinCos(T v) { return {std::sin(v), std::cos(v)}; }
    static T Asin(T v) { return std::asin(v); }
    static T Atan2(T y, T x) { return std::atan2(y, x); }
};

void MinimumCurvatureScalar(const SurveyCourse::TCourseArrays& run)
{
    TMinimumCurvatureKernel<TScalar>::Run(run);
}

std::vector<SurveyCourse::TMinimumCurvatureKernelVersion> AvailableKernels()
{
    // The order of the push_back calls is the ranking, since RunMinimumCurvature takes the front.
    std::vector<SurveyCourse::TMinimumCurvatureKernelVersion> kernels;
#if defined(__x86_64__)
    // Prepares the data that __builtin_cpu_supports reads, which matters if this runs during early
    // static initialisation.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f")) kernels.push_back({"AVX-512", SurveyCourse::MinimumCurvatureAvx512});
    // Both features are checked because they are separate processor flags and this version uses
    // both.
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
        kernels.push_back({"AVX2", SurveyCourse::MinimumCurvatureAvx2});
    // Needs no check, as SSE2 is part of every x86-64 processor.
    kernels.push_back({"SSE2", SurveyCourse::MinimumCurvatureSse2});
#endif
    // Added on every platform, so the list is never empty and front() is valid.
    kernels.push_back({"scalar", MinimumCurvatureScalar});
    return kernels;
}

}  // namespace

namespace SurveyCourse {

void TCourseArrays::Place(double* working, double* results, std::size_t capacity)
{
    // Pointers to the members let the loop assign them by position. With capacity 5, sinI starts
    // at working + 0 and cosI at + 5, while course starts at results + 0 and north at + 4.
    // Capacity must be at least 1, or the unsigned capacity - 1 wraps.
    double** const work[WorkingArrays] = {&sinI, &cosI, &northT, &eastT};
    for (std::size_t a = 0; a < WorkingArrays; ++a) *work[a] = working + a * capacity;
    double** const result[ResultArrays] = {&course, &north, &east, &vertical, &dogLeg,
                                           &distance, &direction, &section, &leftRight};
    for (std::size_t a = 0; a < ResultArrays; ++a) *result[a] = results + a * (capacity - 1);
}

std::array<double*, TCourseArrays::ResultArrays> TCourseArrays::Results() const
{
    // Keep this order the same as the result table in Place.
    return {course, north, east, vertical, dogLeg, distance, direction, section, leftRight};
}

const std::vector<TMinimumCurvatureKernelVersion>& MinimumCurvatureKernels()
{
    static const std::vector<TMinimumCurvatureKernelVersion> kernels = AvailableKernels();
    return kernels;
}

void RunMinimumCurvature(const TCourseArrays& run)
{
    // Looked up once, at the first call; later calls go straight through the stored pointer.
    static const TMinimumCurvatureKernelFunction kernel = MinimumCurvatureKernels().front().run;
    kernel(run);
}

}  // namespace SurveyCourse
