// The exponential of the density kernel against the library's, the scalar
// reference against the plain loop, the SSE2 kernel against the reference.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "dsp/DensityKernel.h"
#include "tests/dsp/KernelCheck.h"

namespace VornMultiZodivEruverter {
namespace {

// Units in the last place of the (positive, normal) reference by which value misses it.
double UlpDistance(double value, double reference) {
    return std::fabs(value - reference) /
           (std::nextafter(reference, std::numeric_limits<double>::infinity()) - reference);
}

TEST(DensityKernel, ExponentialAgreesWithTheLibrary) {
    EXPECT_EQ(DensityExp(0.0), 1.0);
    EXPECT_EQ(DensityExp(-std::numeric_limits<double>::infinity()), 0.0);
    EXPECT_EQ(DensityExp(-708.0001), 0.0);
    EXPECT_GT(DensityExp(kDensityExpMin), 0.0);
    EXPECT_EQ(DensityExp(std::nan("")), 0.0);
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> wide(kDensityExpMin, 0.0);
    std::uniform_real_distribution<double> narrow(-2.0, 0.0);
    for (int i = 0; i < 200000; ++i) {
        const double y = i % 2 ? wide(random) : narrow(random);
        ASSERT_LE(UlpDistance(DensityExp(y), std::exp(y)), 1.0) << y;
    }
}

// The same bits on every platform: these values are part of the component.
TEST(DensityKernel, ExponentialIsPinned) {
    EXPECT_EQ(DensityExp(-1.0), 0x1.78b56362cef38p-2);
    EXPECT_EQ(DensityExp(-0.5), 0x1.368b2fc6f960ap-1);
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
        for (float q : levels) {
            const double d = points[k] - q;
            sum += DensityExp(-200.0 * d * d);
        }
        ASSERT_EQ(sums[k], sum) << k;
    }
}

// Levels that matter besides ordinary ones: -inf and the extreme floats (terms
// that underflow), zero and subnormals, and levels equal to a point (d = 0).
float SpecialLevel(int32_t i, const double* points, int32_t pointCount) {
    switch (i % 9) {
        case 0: return -std::numeric_limits<float>::infinity();
        case 1: return -std::numeric_limits<float>::max();
        case 2: return std::numeric_limits<float>::max();
        case 3: return 0.0f;
        case 4: return std::numeric_limits<float>::denorm_min();
        case 5: return pointCount > 0 ? static_cast<float>(points[i % pointCount]) : 1.0f;
        default: return 0.0f;
    }
}

// Every point count up to 300 and a few large ones, the points at both double
// offsets and the levels at every float offset within 16 bytes; sums that
// start from odd values. The sums of the SSE2 kernel equal the reference's
// bit for bit.
TEST(DensityKernel, Sse2KernelEqualsTheReferenceForEveryLengthAndOffset) {
    const DspKernels* sse2 = Sse2Kernels();
    if (!sse2) GTEST_SKIP() << "no SSE2 kernels on this target";
    std::vector<int32_t> lengths;
    for (int32_t n = 0; n <= 300; ++n) lengths.push_back(n);
    for (int32_t n : {1023, 1024, 1025, 4099}) lengths.push_back(n);
    std::mt19937 random(17);
    std::uniform_real_distribution<float> level(-3.0f, 5.0f);
    std::uniform_real_distribution<double> start(-1.0, 3.0);
    std::uniform_real_distribution<double> initial(-1.0, 1e3);
    for (int32_t pointCount : lengths) {
        const int32_t levelCount = pointCount > 300 ? 7 : 1 + pointCount % 23;
        for (size_t pointOffset = 0; pointOffset < 16; pointOffset += sizeof(double)) {
            for (size_t levelOffset = 0; levelOffset < 16; levelOffset += sizeof(float)) {
                SCOPED_TRACE(testing::Message() << pointCount << " points at " << pointOffset << ", " << levelCount
                                                << " levels at " << levelOffset);
                VornTest::OffsetBuffer<double> points(static_cast<size_t>(pointCount), pointOffset);
                const double low = start(random);
                for (int32_t k = 0; k < pointCount; ++k) points.data()[k] = static_cast<double>(2 * k) / 200.0 + low;
                VornTest::OffsetBuffer<float> levels(static_cast<size_t>(levelCount), levelOffset);
                for (int32_t i = 0; i < levelCount; ++i) {
                    levels.data()[i] = i % 3 == 2 ? SpecialLevel(i / 3, points.data(), pointCount) : level(random);
                }
                VornTest::OffsetBuffer<double> reference(static_cast<size_t>(pointCount), pointOffset);
                VornTest::OffsetBuffer<double> kernel(static_cast<size_t>(pointCount), pointOffset);
                for (int32_t k = 0; k < pointCount; ++k) reference.data()[k] = kernel.data()[k] = initial(random);
                AccumulateDensityScalar(points.data(), pointCount, levels.data(), levelCount, reference.data());
                sse2->accumulateDensity(points.data(), pointCount, levels.data(), levelCount, kernel.data());
                ASSERT_EQ(std::memcmp(kernel.data(), reference.data(), sizeof(double) * static_cast<size_t>(pointCount)), 0);
            }
        }
    }
}

// No level: the sums stay as they were.
TEST(DensityKernel, NoLevelsLeaveTheSums) {
    const double points[3] = {0.0, 1.0, 2.0};
    const float level = 1.0f;
    for (const DspKernels* kernels : {&ScalarKernels(), Sse2Kernels()}) {
        if (!kernels) continue;
        double sums[3] = {0.5, -0.0, 7.0};
        kernels->accumulateDensity(points, 3, &level, 0, sums);
        EXPECT_EQ(sums[0], 0.5);
        EXPECT_TRUE(std::signbit(sums[1]));
        EXPECT_EQ(sums[2], 7.0);
    }
}

}  // namespace
}  // namespace VornMultiZodivEruverter
