// The transform with two butterflies per step. Each float of b is widened to
// double, the products and their sum or difference are rounded to double
// exactly as in the scalar reference, and the result narrowed to float with
// the same rounding; the adds and subtracts on a stay in float.
#include <emmintrin.h>

#include "dsp/FftKernels.h"

namespace VornMultiZodivEruverter {
namespace {

// a' = a + w·b and b' = a - w·b for the two points in each of `a` and `b`
// (re, im, re, im), with twiddles (wr0, wr1) and (wi0, wi1).
inline void Butterflies(__m128& a, __m128& b, __m128d wr, __m128d wi) {
    const __m128 split = _mm_shuffle_ps(b, b, _MM_SHUFFLE(3, 1, 2, 0));  // re0 re1 im0 im1
    const __m128d re = _mm_cvtps_pd(split);
    const __m128d im = _mm_cvtps_pd(_mm_movehl_ps(split, split));
    const __m128d tr = _mm_sub_pd(_mm_mul_pd(wr, re), _mm_mul_pd(wi, im));
    const __m128d ti = _mm_add_pd(_mm_mul_pd(wr, im), _mm_mul_pd(wi, re));
    const __m128 t = _mm_unpacklo_ps(_mm_cvtpd_ps(tr), _mm_cvtpd_ps(ti));  // tr0 ti0 tr1 ti1
    b = _mm_sub_ps(a, t);
    a = _mm_add_ps(a, t);
}

}  // namespace

void FftTransformSse2(FftComplex* buffer, const FftTables& tables) {
    FftSwapBitReversed(buffer, tables);
    float* points = &buffer[0].re;
    // Butterflies of one point each (a at 4n, b at 4n + 2 floats), two blocks
    // per step with the stage's single twiddle.
    {
        const __m128d wr = _mm_set1_pd(tables.twiddleRe[1]);
        const __m128d wi = _mm_set1_pd(tables.twiddleIm[1]);
        for (int32_t block = 0; block < CFft::kSize; block += 4) {
            const __m128 first = _mm_loadu_ps(points + 2 * block);       // a0 b0
            const __m128 second = _mm_loadu_ps(points + 2 * block + 4);  // a1 b1
            __m128 a = _mm_movelh_ps(first, second);
            __m128 b = _mm_movehl_ps(second, first);
            Butterflies(a, b, wr, wi);
            _mm_storeu_ps(points + 2 * block, _mm_movelh_ps(a, b));
            _mm_storeu_ps(points + 2 * block + 4, _mm_movehl_ps(b, a));
        }
    }
    for (int32_t half = 2; half < CFft::kSize; half <<= 1) {
        const double* wr = tables.twiddleRe + half;
        const double* wi = tables.twiddleIm + half;
        for (int32_t block = 0; block < CFft::kSize; block += half << 1) {
            float* a = points + 2 * block;
            float* b = a + 2 * half;
            for (int32_t m = 0; m < half; m += 2) {
                __m128 av = _mm_loadu_ps(a + 2 * m);
                __m128 bv = _mm_loadu_ps(b + 2 * m);
                Butterflies(av, bv, _mm_loadu_pd(wr + m), _mm_loadu_pd(wi + m));
                _mm_storeu_ps(a + 2 * m, av);
                _mm_storeu_ps(b + 2 * m, bv);
            }
        }
    }
}

}  // namespace VornMultiZodivEruverter
