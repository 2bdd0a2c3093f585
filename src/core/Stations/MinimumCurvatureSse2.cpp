// The minimum curvature pass two lanes wide: SSE2, which every x86-64 processor has.
#include "core/Stations/CourseArrays.h"

#if defined(__x86_64__)
#include <emmintrin.h>
#include <sleef.h>

#include "core/Stations/MinimumCurvatureKernel.h"

namespace {

// Two-lane counterpart of the wider operation sets, with masks held as full vectors. Comparisons
// with not-a-number give a clear lane, so Select then takes its last argument.
struct TSse2 {
    using T = __m128d;
    using M = __m128d;
    struct T2 {
        T x, y;
    };
    static constexpr std::size_t Width = 2;
    static T Load(const double* p) { return _mm_loadu_pd(p); }
    static void Store(double* p, T v) { _mm_storeu_pd(p, v); }
    static T Set(double v) { return _mm_set1_pd(v); }
    static T Abs(T v) { return _mm_andnot_pd(_mm_set1_pd(-0.0), v); }
    // Returns b when either operand is not-a-number; swapping the arguments would change that
    // result.
    static T Max(T a, T b) { return _mm_max_pd(a, b); }
    static T Sqrt(T v) { return _mm_sqrt_pd(v); }
    static M Less(T a, T b) { return _mm_cmplt_pd(a, b); }
    static M LessEqual(T a, T b) { return _mm_cmple_pd(a, b); }
    static M GreaterEqual(T a, T b) { return _mm_cmpge_pd(a, b); }
    static M And(M a, M b) { return _mm_and_pd(a, b); }
    // The sign bit of each lane becomes one bit, so 0x3 means both lanes are set.
    static bool All(M m) { return _mm_movemask_pd(m) == 0x3; }
    // SSE2 has no blend instruction, so the lanes are merged bitwise. This needs masks whose lanes
    // are entirely ones or entirely zeros, as the comparisons produce.
    static T Select(M m, T whenSet, T otherwise) { return _mm_or_pd(_mm_and_pd(m, whenSet), _mm_andnot_pd(m, otherwise)); }
    static T Sin(T v) { return Sleef_sind2_u10sse2(v); }
    static T Cos(T v) { return Sleef_cosd2_u10sse2(v); }
    static T2 SinCos(T v)
    {
        const Sleef___m128d_2 r = Sleef_sincosd2_u10sse2(v);
        return {r.x, r.y};
    }
    static T Asin(T v) { return Sleef_asind2_u10sse2(v); }
    static T Atan2(T y, T x) { return Sleef_atan2d2_u10sse2(y, x); }
};

}  // namespace

void SurveyCourse::MinimumCurvatureSse2(const TCourseArrays& run) { TMinimumCurvatureKernel<TSse2>::Run(run); }
#endif
