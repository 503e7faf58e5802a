/*
 * Compares the SSE2 density kernel with the scalar one by running both on the same random input
 * and demanding identical doubles. Each kernel adds to its own output array, and both arrays start
 * out equal, so any difference comes from the kernels.
 */
#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <vector>

#include "features/DensityKernel.h"

namespace VornPropertyBag {
namespace {

// Random levels and points with odd counts and unaligned starts: the SSE2
// kernel gives the scalar kernel's sums bit for bit.
TEST(DensityKernelSse2, EqualsTheScalarKernel) {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> level(-3.0f, 5.0f);
    std::uniform_real_distribution<double> start(-1.0, 3.0);
    for (int32_t pointCount : {0, 1, 2, 3, 17, 200, 201}) {
        // Offset 1 moves the inputs and outputs by one element, which changes their alignment
        // relative to a 16-byte SSE2 register.
        for (int32_t offset : {0, 1}) {
            SCOPED_TRACE(testing::Message() << pointCount << " points at offset " << offset);
            std::vector<float> levels(257 + offset);
            for (float& l : levels) l = level(random);
            // The distance to minus infinity is infinite and the term must become 0, not NaN. The
            // lowest float squares to about 1e77, which a double still holds.
            levels[3] = -std::numeric_limits<float>::infinity();
            levels[4] = -std::numeric_limits<float>::max();
            std::vector<double> points(pointCount + offset);
            const double low = start(random);
            for (int32_t k = 0; k < pointCount; ++k) points[k + offset] = static_cast<double>(2 * k) / 200.0 + low;
            // Starting at 0.5 shows that the kernels add to what is there.
            std::vector<double> scalar(pointCount + offset, 0.5);
            std::vector<double> vector(pointCount + offset, 0.5);
            const int32_t levelCount = static_cast<int32_t>(levels.size()) - offset;
            AccumulateDensityScalar(points.data() + offset, pointCount, levels.data() + offset, levelCount,
                                    scalar.data() + offset);
            AccumulateDensitySse2(points.data() + offset, pointCount, levels.data() + offset, levelCount,
                                  vector.data() + offset);
            // The loop starts at 0, so with offset 1 it also covers the element before the output
            // range.
            for (int32_t k = 0; k < pointCount + offset; ++k) ASSERT_EQ(vector[k], scalar[k]) << k;
        }
    }
}

}  // namespace
}  // namespace VornPropertyBag
