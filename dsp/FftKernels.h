// The tables and butterfly kernels behind CFft::Transform: the scalar
// reference and the SSE2 kernel, which gives the same bits.
#ifndef VORN_DSP_FFTKERNELS_H
#define VORN_DSP_FFTKERNELS_H

#include <cstdint>

#include "dsp/Cpu.h"
#include "dsp/Fft.h"

namespace VornMultiZodivEruverter {

struct FftSwapPair {
    int32_t i;
    int32_t j;
};

// Everything a transform of CFft::kSize points reads besides its buffer.
// The twiddles of the stage whose butterflies span `half` points are
// twiddleRe[half + m] and twiddleIm[half + m] for m < half (index 0 is
// unused): the sequence of the classic per-stage trigonometric recurrence,
// the values the transform has always used.
struct FftTables {
    int32_t swapCount;
    FftSwapPair swaps[CFft::kSize / 2];
    double twiddleRe[CFft::kSize];
    double twiddleIm[CFft::kSize];
};

void FftFillTables(FftTables* tables);

// The bit-reversal permutation of the buffer, the first step of both kernels.
void FftSwapBitReversed(FftComplex* buffer, const FftTables& tables);

// The bit-reversal permutation followed by the butterflies of every stage:
// the forward transform of CFft::kSize points in place. Any alignment of
// `buffer`; both kernels give the same bits for every input.
void FftTransformScalar(FftComplex* buffer, const FftTables& tables);
void FftTransformSse2(FftComplex* buffer, const FftTables& tables);
inline void FftTransform(FftComplex* buffer, const FftTables& tables) { kActiveKernels.fftTransform(buffer, tables); }

}  // namespace VornMultiZodivEruverter

#endif
