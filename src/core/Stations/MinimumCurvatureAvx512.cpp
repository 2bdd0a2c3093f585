// The minimum curvature pass eight lanes wide: AVX-512F (this file is
// compiled for it; it runs only where the processor has it).
#include "core/Stations/CourseArrays.h"

#if defined(__x86_64__)
// GCC 12's AVX-512 functions start their masked forms from a deliberately
// undefined vector, which its own uninitialised-use warning then reports.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#include <sleef.h>

#include "core/Stations/MinimumCurvatureKernel.h"

namespace {

struct TAvx512 {
    using T = __m512d;
    using M = __mmask8;
    struct T2 {
        T x, y;
    };
    static constexpr std::size_t Width = 8;
    static T Load(const double* p) { return _mm512_loadu_pd(p); }
    static void Store(double* p, T v) { _mm512_storeu_pd(p, v); }
    static T Set(double v) { return _mm512_set1_pd(v); }
    static T Abs(T v) { return _mm512_abs_pd(v); }
    static T Max(T a, T b) { return _mm512_max_pd(a, b); }
    static T Sqrt(T v) { return _mm512_sqrt_pd(v); }
    static M Less(T a, T b) { return _mm512_cmp_pd_mask(a, b, _CMP_LT_OQ); }
    static M LessEqual(T a, T b) { return _mm512_cmp_pd_mask(a, b, _CMP_LE_OQ); }
    static M GreaterEqual(T a, T b) { return _mm512_cmp_pd_mask(a, b, _CMP_GE_OQ); }
    static M And(M a, M b) { return static_cast<M>(a & b); }
    static bool All(M m) { return m == 0xFF; }
    static T Select(M m, T whenSet, T otherwise) { return _mm512_mask_blend_pd(m, otherwise, whenSet); }
    static T Sin(T v) { return Sleef_sind8_u10avx512f(v); }
    static T Cos(T v) { return Sleef_cosd8_u10avx512f(v); }
    static T2 SinCos(T v)
    {
        const Sleef___m512d_2 r = Sleef_sincosd8_u10avx512f(v);
        return {r.x, r.y};
    }
    static T Asin(T v) { return Sleef_asind8_u10avx512f(v); }
    static T Atan2(T y, T x) { return Sleef_atan2d8_u10avx512f(y, x); }
};

}  // namespace

void SurveyCourse::MinimumCurvatureAvx512(const TCourseArrays& run)
{
    TMinimumCurvatureKernel<TAvx512>::Run(run);
}
#endif
