/*
 * Checks the exponential used by the density and the scalar kernel built on it. The exponential is
 * held to within one unit in the last place of std::exp and to exact bit patterns; the kernel is
 * then held to a plain double loop that calls the same exponential.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "features/DensityKernel.h"

namespace VornPropertyBag {
namespace {

// Units in the last place of the (positive, normal) reference by which value misses it.
double UlpDistance(double value, double reference) {
    return std::fabs(value - reference) /
           (std::nextafter(reference, std::numeric_limits<double>::infinity()) - reference);
}

TEST(DensityKernel, ExponentialAgreesWithTheLibrary) {
    EXPECT_EQ(DensityExp(0.0), 1.0);
    EXPECT_EQ(DensityExp(-std::numeric_limits<double>::infinity()), 0.0);
    // Just below the lower limit the result drops to exactly 0. Near -708 the true value, about
    // 3e-308, is still a normal double, as UlpDistance needs.
    EXPECT_EQ(DensityExp(-708.0001), 0.0);
    EXPECT_GT(DensityExp(kDensityExpMin), 0.0);
    // NaN gives 0 and so cannot spoil a whole sum.
    EXPECT_EQ(DensityExp(std::nan("")), 0.0);
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> wide(kDensityExpMin, 0.0);
    std::uniform_real_distribution<double> narrow(-2.0, 0.0);
    for (int i = 0; i < 200000; ++i) {
        // Odd rounds draw from the whole range and even ones from -2 to 0. The wide draw alone
        // would put only about 2 in 708 values there.
        const double y = i % 2 ? wide(random) : narrow(random);
        ASSERT_LE(UlpDistance(DensityExp(y), std::exp(y)), 1.0) << y;
    }
}

// The same bits on every platform: these values are part of the component.
TEST(DensityKernel, ExponentialIsPinned) {
    EXPECT_EQ(DensityExp(-1.0), 0x1.78b56362cef38p-2);
    EXPECT_EQ(DensityExp(-0.5), 0x1.368b2fc6f960ap-1);
    // This is the term for a level one point step of 0.01 away.
    EXPECT_EQ(DensityExp(-200.0 * 0.01 * 0.01), 0x1.f5dc99badec5bp-1);
    EXPECT_EQ(DensityExp(-3.7), 0x1.9511fc6871044p-6);
    EXPECT_EQ(DensityExp(-700.0), 0x1.14f2b0fb9307fp-1010);
}

// Against the plain double loop over points and levels, bit for bit.
TEST(DensityKernel, ScalarKernelSumsEachPointInLevelOrder) {
    std::mt19937 random(3);
    std::uniform_real_distribution<float> level(-1.0f, 5.0f);
    std::vector<float> levels(1001);
    for (float& l : levels) l = level(random);
    levels[5] = -std::numeric_limits<float>::infinity();
    std::vector<double> points(199);
    for (size_t k = 0; k < points.size(); ++k) points[k] = static_cast<double>(2 * k) / 200.0 + 0.25;

    std::vector<double> sums(points.size(), 0.0);
    AccumulateDensityScalar(points.data(), static_cast<int32_t>(points.size()), levels.data(),
                            static_cast<int32_t>(levels.size()), sums.data());
    for (size_t k = 0; k < points.size(); ++k) {
        double sum = 0.0;
        // Levels are added in array order, because floating-point addition in another order may
        // round differently and fail the exact comparison.
        for (float q : levels) {
            const double d = points[k] - q;
            sum += DensityExp(-200.0 * d * d);
        }
        ASSERT_EQ(sums[k], sum) << k;
    }
}

}  // namespace
}  // namespace VornPropertyBag
