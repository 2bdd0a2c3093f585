// The minimum curvature pass four lanes wide: AVX2 with FMA (this file is
// compiled for them; it runs only where the processor has them).
#include "core/Stations/CourseArrays.h"

#if defined(__x86_64__)
#include <immintrin.h>
#include <sleef.h>

#include "core/Stations/MinimumCurvatureKernel.h"

namespace {

// Supplies the operations TMinimumCurvatureKernel asks of V. A mask is a full vector here, each
// lane all ones or all zeros.
struct TAvx2 {
    using T = __m256d;
    using M = __m256d;
    struct T2 {
        T x, y;
    };
    static constexpr std::size_t Width = 4;
    // Unaligned access is required: the kernel also loads from k + 1, one element past the
    // previous load.
    static T Load(const double* p) { return _mm256_loadu_pd(p); }
    static void Store(double* p, T v) { _mm256_storeu_pd(p, v); }
    static T Set(double v) { return _mm256_set1_pd(v); }
    // Only the sign bit is set in -0.0, so and-not clears the sign and keeps the rest.
    static T Abs(T v) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), v); }
    // If either operand is not-a-number the result is b, so the order of arguments matters.
    static T Max(T a, T b) { return _mm256_max_pd(a, b); }
    static T Sqrt(T v) { return _mm256_sqrt_pd(v); }
    static M Less(T a, T b) { return _mm256_cmp_pd(a, b, _CMP_LT_OQ); }
    static M LessEqual(T a, T b) { return _mm256_cmp_pd(a, b, _CMP_LE_OQ); }
    static M GreaterEqual(T a, T b) { return _mm256_cmp_pd(a, b, _CMP_GE_OQ); }
    static M And(M a, M b) { return _mm256_and_pd(a, b); }
    static bool All(M m) { return _mm256_movemask_pd(m) == 0xF; }
    // The blend takes its second operand where the mask is set, hence the swapped order.
    static T Select(M m, T whenSet, T otherwise) { return _mm256_blendv_pd(otherwise, whenSet, m); }
    static T Sin(T v) { return Sleef_sind4_u10avx2(v); }
    static T Cos(T v) { return Sleef_cosd4_u10avx2(v); }
    static T2 SinCos(T v)
    {
        const Sleef___m256d_2 r = Sleef_sincosd4_u10avx2(v);
        return {r.x, r.y};
    }
    static T Asin(T v) { return Sleef_asind4_u10avx2(v); }
    static T Atan2(T y, T x) { return Sleef_atan2d4_u10avx2(y, x); }
};

}  // namespace

void SurveyCourse::MinimumCurvatureAvx2(const TCourseArrays& run) { TMinimumCurvatureKernel<TAvx2>::Run(run); }
#endif
