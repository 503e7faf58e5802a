// The one choice of kernels for the whole library. Every family of this
// folder has a scalar reference, built and tested on every target, and an
// SSE2 kernel with the same results bit for bit, built where the target is
// x86. The choice is a fact of the build: x86-64 always has SSE2, and the
// 32-bit x86 build is compiled for SSE2 throughout.
#ifndef VORN_DSP_CPU_H
#define VORN_DSP_CPU_H

#include <cstdint>

namespace VornMultiZodivEruverter {

struct FftComplex;
struct FftTables;

// One entry per kernel family, in the signatures of its header.
struct DspKernels {
    uint32_t (*sumBytes)(const uint8_t* data, int32_t count);
    void (*addSaturating)(uint16_t* partial, const uint8_t* plane, int32_t count);
    void (*fftTransform)(FftComplex* buffer, const FftTables& tables);
    void (*accumulateDensity)(const double* points, int32_t pointCount, const float* levels, int32_t levelCount,
                              double* sums);
};

// The scalar references.
const DspKernels& ScalarKernels();
// The SSE2 kernels; null where the target has none.
const DspKernels* Sse2Kernels();
// The kernels the dispatched entry points call: the SSE2 ones where they
// exist, the scalar references elsewhere. Constant-initialised.
extern const DspKernels kActiveKernels;

}  // namespace VornMultiZodivEruverter

#endif
