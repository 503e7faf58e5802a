#include <gtest/gtest.h>

#include "dsp/AddSaturating.h"
#include "dsp/Cpu.h"
#include "dsp/DensityKernel.h"
#include "dsp/FftKernels.h"
#include "dsp/SumBytes.h"

namespace VornMultiZodivEruverter {
namespace {

// An x86 build has the SSE2 kernels, and every dispatched entry point uses
// them; elsewhere the entry points are the scalar references.
TEST(DspKernels, DispatchTakesTheSse2KernelsWhereTheBuildHasThem) {
#if defined(__SSE2__) || defined(__x86_64__) || defined(_M_X64)
    ASSERT_NE(Sse2Kernels(), nullptr);
#endif
    const DspKernels& expected = Sse2Kernels() ? *Sse2Kernels() : ScalarKernels();
    EXPECT_EQ(kActiveKernels.sumBytes, expected.sumBytes);
    EXPECT_EQ(kActiveKernels.addSaturating, expected.addSaturating);
    EXPECT_EQ(kActiveKernels.fftTransform, expected.fftTransform);
    EXPECT_EQ(kActiveKernels.accumulateDensity, expected.accumulateDensity);
    EXPECT_EQ(ScalarKernels().sumBytes, &SumBytesScalar);
    EXPECT_EQ(ScalarKernels().addSaturating, &AddSaturatingScalar);
    EXPECT_EQ(ScalarKernels().fftTransform, &FftTransformScalar);
    EXPECT_EQ(ScalarKernels().accumulateDensity, &AccumulateDensityScalar);
}

}  // namespace
}  // namespace VornMultiZodivEruverter
