/*
 * Binds each kernel family to its scalar and SSE2 functions at build time and exposes both tables
 * beside the active one.
 */
#include "dsp/Cpu.h"

#include "dsp/AddSaturating.h"
#include "dsp/DensityKernel.h"
#include "dsp/FftKernels.h"
#include "dsp/SumBytes.h"

namespace VornMultiZodivEruverter {
namespace {

// Initialisers are positional and must follow the member order of DspKernels.
constexpr DspKernels kScalar = {SumBytesScalar, AddSaturatingScalar, FftTransformScalar, AccumulateDensityScalar};

// VORN_DSP_SSE2 comes from dsp/CMakeLists.txt, which builds the _sse2.cpp
// files on the same condition.
#if VORN_DSP_SSE2
constexpr DspKernels kSse2 = {SumBytesSse2, AddSaturatingSse2, FftTransformSse2, AccumulateDensitySse2};
constexpr const DspKernels* kSse2Table = &kSse2;
constexpr const DspKernels& kChosen = kSse2;
#else
constexpr const DspKernels* kSse2Table = nullptr;
constexpr const DspKernels& kChosen = kScalar;
#endif

}  // namespace

// Constant initialisation fills this table before any dynamic initialiser elsewhere could call
// through it.
extern constexpr DspKernels kActiveKernels = kChosen;

const DspKernels& ScalarKernels() { return kScalar; }

const DspKernels* Sse2Kernels() { return kSse2Table; }

}  // namespace VornMultiZodivEruverter
