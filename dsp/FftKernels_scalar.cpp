// The tables and the scalar reference of the transform. Compiled without
// auto-vectorisation and without contraction of multiply and add, so that it
// stays the reference the SSE2 kernel is checked against.
#include "dsp/FftKernels.h"

#include <cmath>

namespace VornMultiZodivEruverter {
namespace {

constexpr double kTwoPi = 6.28318530717958647692;

int32_t BitReversed(int32_t index) {
    int32_t reversed = 0;
    for (int32_t bit = 0; bit < CFft::kLog2Size; ++bit) reversed |= ((index >> bit) & 1) << (CFft::kLog2Size - 1 - bit);
    return reversed;
}

}  // namespace

void FftFillTables(FftTables* tables) {
    tables->swapCount = 0;
    for (int32_t i = 1; i < CFft::kSize - 1; ++i) {
        const int32_t j = BitReversed(i);
        if (i < j) tables->swaps[tables->swapCount++] = {i, j};
    }
    tables->twiddleRe[0] = 0.0;
    tables->twiddleIm[0] = 0.0;
    // Per stage w starts at 1 and turns by θ = 2π/length through
    // w += w·(-2 sin²(θ/2) + i·(-sin θ)).
    for (int32_t half = 1; half < CFft::kSize; half <<= 1) {
        const double theta = kTwoPi / (half << 1);
        const double sinHalf = std::sin(0.5 * theta);
        const double wpr = -2.0 * sinHalf * sinHalf;
        const double wpi = -std::sin(theta);
        double wr = 1.0;
        double wi = 0.0;
        for (int32_t m = 0; m < half; ++m) {
            tables->twiddleRe[half + m] = wr;
            tables->twiddleIm[half + m] = wi;
            const double previous = wr;
            wr = wr * wpr - wi * wpi + wr;
            wi = wi * wpr + previous * wpi + wi;
        }
    }
}

void FftSwapBitReversed(FftComplex* buffer, const FftTables& tables) {
    for (int32_t k = 0; k < tables.swapCount; ++k) {
        const FftComplex t = buffer[tables.swaps[k].i];
        buffer[tables.swaps[k].i] = buffer[tables.swaps[k].j];
        buffer[tables.swaps[k].j] = t;
    }
}

void FftTransformScalar(FftComplex* buffer, const FftTables& tables) {
    FftSwapBitReversed(buffer, tables);
    // Within a stage every butterfly touches its own two points, so the
    // order of the butterflies does not change any result.
    for (int32_t half = 1; half < CFft::kSize; half <<= 1) {
        const double* wr = tables.twiddleRe + half;
        const double* wi = tables.twiddleIm + half;
        for (int32_t block = 0; block < CFft::kSize; block += half << 1) {
            FftComplex* a = buffer + block;
            FftComplex* b = a + half;
            for (int32_t m = 0; m < half; ++m) {
                const float tr = static_cast<float>(wr[m] * b[m].re - wi[m] * b[m].im);
                const float ti = static_cast<float>(wr[m] * b[m].im + wi[m] * b[m].re);
                b[m].re = a[m].re - tr;
                b[m].im = a[m].im - ti;
                a[m].re += tr;
                a[m].im += ti;
            }
        }
    }
}

}  // namespace VornMultiZodivEruverter
