// The scalar reference of the density kernel and the exponential it shares
// with the SSE2 kernel.
#include "dsp/DensityKernel.h"

#include <cstring>

namespace VornMultiZodivEruverter {

namespace DensityExpConstants {
// Entry j holds 2^(j/64), so entry 32 is √2. Every entry lies in [1, 2) and shares one exponent
// field, so an integer add can scale it by 2^m.
const double kTable[64] = {
    0x1.0000000000000p+0, 0x1.02c9a3e778061p+0, 0x1.059b0d3158574p+0, 0x1.0874518759bc8p+0, 0x1.0b5586cf9890fp+0,
    0x1.0e3ec32d3d1a2p+0, 0x1.11301d0125b51p+0, 0x1.1429aaea92de0p+0, 0x1.172b83c7d517bp+0, 0x1.1a35beb6fcb75p+0,
    0x1.1d4873168b9aap+0, 0x1.2063b88628cd6p+0, 0x1.2387a6e756238p+0, 0x1.26b4565e27cddp+0, 0x1.29e9df51fdee1p+0,
    0x1.2d285a6e4030bp+0, 0x1.306fe0a31b715p+0, 0x1.33c08b26416ffp+0, 0x1.371a7373aa9cbp+0, 0x1.3a7db34e59ff7p+0,
    0x1.3dea64c123422p+0, 0x1.4160a21f72e2ap+0, 0x1.44e086061892dp+0, 0x1.486a2b5c13cd0p+0, 0x1.4bfdad5362a27p+0,
    0x1.4f9b2769d2ca7p+0, 0x1.5342b569d4f82p+0, 0x1.56f4736b527dap+0, 0x1.5ab07dd485429p+0, 0x1.5e76f15ad2148p+0,
    0x1.6247eb03a5585p+0, 0x1.6623882552225p+0, 0x1.6a09e667f3bcdp+0, 0x1.6dfb23c651a2fp+0, 0x1.71f75e8ec5f74p+0,
    0x1.75feb564267c9p+0, 0x1.7a11473eb0187p+0, 0x1.7e2f336cf4e62p+0, 0x1.82589994cce13p+0, 0x1.868d99b4492edp+0,
    0x1.8ace5422aa0dbp+0, 0x1.8f1ae99157736p+0, 0x1.93737b0cdc5e5p+0, 0x1.97d829fde4e50p+0, 0x1.9c49182a3f090p+0,
    0x1.a0c667b5de565p+0, 0x1.a5503b23e255dp+0, 0x1.a9e6b5579fdbfp+0, 0x1.ae89f995ad3adp+0, 0x1.b33a2b84f15fbp+0,
    0x1.b7f76f2fb5e47p+0, 0x1.bcc1e904bc1d2p+0, 0x1.c199bdd85529cp+0, 0x1.c67f12e57d14bp+0, 0x1.cb720dcef9069p+0,
    0x1.d072d4a07897cp+0, 0x1.d5818dcfba487p+0, 0x1.da9e603db3285p+0, 0x1.dfc97337b9b5fp+0, 0x1.e502ee78b3ff6p+0,
    0x1.ea4afa2a490dap+0, 0x1.efa1bee615a27p+0, 0x1.f50765b6e4540p+0, 0x1.fa7c1819e90d8p+0};
}  // namespace DensityExpConstants

// exp(y) = 2^m * 2^(j/64) * exp(r) with n = 64 m + j the nearest integer to
// 64 y / ln 2 and |r| <= ln 2 / 128, where a degree-5 polynomial suffices.
double DensityExp(double y) {
    using namespace DensityExpConstants;
    // The comparison is negated so that NaN also returns 0 instead of reaching the table lookup.
    if (!(y >= kDensityExpMin)) return 0.0;
    // Adding kShift rounds the product to an integer held in the low bits of t, and subtracting it
    // recovers that integer as a double. Cancelling the pair algebraically would lose the
    // rounding.
    const double t = y * kInvLn2N + kShift;
    const double nd = t - kShift;
    const double r = (y - nd * kLn2HiN) - nd * kLn2LoN;
    uint64_t bits;
    std::memcpy(&bits, &t, sizeof bits);
    const int32_t n = static_cast<int32_t>(static_cast<uint32_t>(bits));
    // The mask gives a non-negative j for negative n too, so n - j divides exactly. For y = -1, n
    // = -92 gives j = 36 and m = -2.
    const int32_t j = n & 63;
    const int32_t m = (n - j) / 64;
    uint64_t scaleBits;
    std::memcpy(&scaleBits, &kTable[j], sizeof scaleBits);
    scaleBits += static_cast<uint64_t>(static_cast<int64_t>(m)) << 52;
    double scale;
    std::memcpy(&scale, &scaleBits, sizeof scale);
    // q approximates exp(r) - 1; adding the small scale * q last limits the rounding error.
    const double q = r + r * r * (kC2 + r * (kC3 + r * (kC4 + r * kC5)));
    return scale + scale * q;
}

// Adds to whatever sums already holds, so the caller must set its starting values.
void AccumulateDensityScalar(const double* points, int32_t pointCount, const float* levels, int32_t levelCount,
                             double* sums) {
    for (int32_t i = 0; i < levelCount; ++i) {
        const double level = levels[i];
        for (int32_t k = 0; k < pointCount; ++k) {
            const double d = points[k] - level;
            // Equals -d²/(2·0.05²), a bell of height 1 and standard deviation 0.05: d = 0.1 gives
            // y = -2 and adds about 0.135.
            const double y = -200.0 * d * d;
            // An underflowing term adds exactly nothing.
            if (y >= kDensityExpMin) sums[k] += DensityExp(y);
        }
    }
}

}  // namespace VornMultiZodivEruverter
