// The kernel of the audio level density: Gaussian terms summed per point.
//
// The exponential is the component's own, built from IEEE double operations
// only, so that the sums are the same on every platform and in every
// variant of the kernel; it is within one unit in the last place of exp().
#ifndef VORN_DSP_DENSITYKERNEL_H
#define VORN_DSP_DENSITYKERNEL_H

#include <cstdint>

#include "dsp/Cpu.h"

namespace VornMultiZodivEruverter {

// Arguments below this give 0 (exp() is below 1e-307 there).
constexpr double kDensityExpMin = -708.0;

// exp(y) for y <= 0; 0 for y below kDensityExpMin and for -inf.
double DensityExp(double y);

// For every point k: sums[k] += DensityExp(-200 * (points[k] - level)^2) for
// each level in list order, so that each sum adds its terms in that order.
// Both kernels give identical sums; the arrays need only their elements' alignment.
void AccumulateDensityScalar(const double* points, int32_t pointCount, const float* levels, int32_t levelCount,
                             double* sums);
void AccumulateDensitySse2(const double* points, int32_t pointCount, const float* levels, int32_t levelCount,
                           double* sums);
inline void AccumulateDensity(const double* points, int32_t pointCount, const float* levels, int32_t levelCount,
                              double* sums) {
    kActiveKernels.accumulateDensity(points, pointCount, levels, levelCount, sums);
}

namespace DensityExpConstants {
// 2^(j / 64), j = 0 .. 63, each the double nearest to the exact value.
extern const double kTable[64];
constexpr double kInvLn2N = 0x1.71547652b82fep+6;  // 64 / ln 2
constexpr double kShift = 0x1.8p52;                // rounds to an integer held in the low mantissa bits
constexpr double kLn2HiN = 0x1.62e42fee00000p-7;   // ln 2 / 64, leading 32 bits: n * kLn2HiN is exact
constexpr double kLn2LoN = 0x1.a39ef35793c76p-39;  // ln 2 / 64 - kLn2HiN
constexpr double kC2 = 1.0 / 2.0;
constexpr double kC3 = 1.0 / 6.0;
constexpr double kC4 = 1.0 / 24.0;
constexpr double kC5 = 1.0 / 120.0;
}  // namespace DensityExpConstants

}  // namespace VornMultiZodivEruverter

#endif
