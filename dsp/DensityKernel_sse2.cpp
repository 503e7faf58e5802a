// The density kernel on two points at a time; the same operations in the same
// order as the scalar kernel, so the sums are identical.
#include <emmintrin.h>

#include "dsp/DensityKernel.h"

namespace VornMultiZodivEruverter {

void AccumulateDensitySse2(const double* points, int32_t pointCount, const float* levels, int32_t levelCount,
                           double* sums) {
    using namespace DensityExpConstants;
    const __m128d minimum = _mm_set1_pd(kDensityExpMin);
    const __m128d invLn2N = _mm_set1_pd(kInvLn2N);
    const __m128d shift = _mm_set1_pd(kShift);
    const __m128d ln2Hi = _mm_set1_pd(kLn2HiN);
    const __m128d ln2Lo = _mm_set1_pd(kLn2LoN);
    const __m128d width = _mm_set1_pd(-200.0);
    const __m128d c2 = _mm_set1_pd(kC2);
    const __m128d c3 = _mm_set1_pd(kC3);
    const __m128d c4 = _mm_set1_pd(kC4);
    const __m128d c5 = _mm_set1_pd(kC5);
    const int32_t pairs = pointCount / 2 * 2;

    for (int32_t i = 0; i < levelCount; ++i) {
        const __m128d level = _mm_set1_pd(static_cast<double>(levels[i]));
        for (int32_t k = 0; k < pairs; k += 2) {
            const __m128d d = _mm_sub_pd(_mm_loadu_pd(points + k), level);
            __m128d y = _mm_mul_pd(_mm_mul_pd(width, d), d);
            // Lanes below the minimum (also -inf) add 0, as the scalar kernel adds nothing.
            const __m128d keep = _mm_cmpge_pd(y, minimum);
            y = _mm_max_pd(y, minimum);
            const __m128d t = _mm_add_pd(_mm_mul_pd(y, invLn2N), shift);
            const __m128d nd = _mm_sub_pd(t, shift);
            const __m128d r = _mm_sub_pd(_mm_sub_pd(y, _mm_mul_pd(nd, ln2Hi)), _mm_mul_pd(nd, ln2Lo));
            const __m128i n = _mm_castpd_si128(t);
            const int32_t n0 = _mm_cvtsi128_si32(n);
            const int32_t n1 = _mm_cvtsi128_si32(_mm_srli_si128(n, 8));
            const __m128d table = _mm_loadh_pd(_mm_load_sd(kTable + (n0 & 63)), kTable + (n1 & 63));
            // 2^m added to the exponent field: m = n >> 6, only its low 12 bits reach it.
            const __m128i exponent = _mm_slli_epi64(_mm_srai_epi32(n, 6), 52);
            const __m128d scale = _mm_castsi128_pd(_mm_add_epi64(_mm_castpd_si128(table), exponent));
            __m128d p = _mm_add_pd(c4, _mm_mul_pd(r, c5));
            p = _mm_add_pd(c3, _mm_mul_pd(r, p));
            p = _mm_add_pd(c2, _mm_mul_pd(r, p));
            const __m128d q = _mm_add_pd(r, _mm_mul_pd(_mm_mul_pd(r, r), p));
            const __m128d term = _mm_and_pd(_mm_add_pd(scale, _mm_mul_pd(scale, q)), keep);
            _mm_storeu_pd(sums + k, _mm_add_pd(_mm_loadu_pd(sums + k), term));
        }
    }
    if (pairs < pointCount) {
        AccumulateDensityScalar(points + pairs, pointCount - pairs, levels, levelCount, sums + pairs);
    }
}

}  // namespace VornMultiZodivEruverter
