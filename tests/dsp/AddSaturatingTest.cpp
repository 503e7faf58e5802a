// The saturating add of a plane into 16-bit partial sums: the scalar
// reference against min(65535, sum), the SSE2 kernel against the reference
// (memcmp of the whole partial sums, the guard after them included).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "dsp/AddSaturating.h"
#include "tests/dsp/KernelCheck.h"

namespace VornMultiZodivEruverter {
namespace {

using VornTest::KernelLengths;
using VornTest::OffsetBuffer;

// Partial sums at the top (they saturate), at 65535 and 0 (the extremes), and anywhere.
uint16_t InitialSum(size_t i, std::mt19937& random) {
    // The cycle of 5 shares no factor with the plane's 255 at each multiple of 7, so each kind of
    // sum meets a 255: at i = 7 a sum of 0 becomes 255, at i = 21 a sum of 65535 has to stay
    // there.
    switch (i % 5) {
        // From 65236 to 65535, so a plane byte carries some entries past the top and leaves others
        // short: 65236 + 255 = 65491 does not saturate.
        case 0: return static_cast<uint16_t>(65535 - random() % 300);
        case 1: return 65535;
        case 2: return 0;
        default: return static_cast<uint16_t>(random());
    }
}

TEST(AddSaturating, KernelsEqualTheReferenceForEveryLengthAndPlaneOffset) {
    const DspKernels* sse2 = Sse2Kernels();
    const std::vector<int32_t> lengths = KernelLengths();
    std::mt19937 random(11);
    // The guard entries hold sums and plane bytes like the rest, so a kernel that rounds count up
    // to a whole vector changes those sums that are below 65535 and meet a nonzero byte.
    constexpr int32_t kGuard = 16;
    // Only the plane is shifted; the sums stay on a 16-byte boundary throughout.
    for (size_t offset = 0; offset < 16; ++offset) {
        for (int32_t count : lengths) {
            const size_t entries = static_cast<size_t>(count) + kGuard;
            OffsetBuffer<uint8_t> plane(entries, offset);
            for (size_t i = 0; i < entries; ++i) plane.data()[i] = static_cast<uint8_t>(i % 7 == 0 ? 255 : random());
            OffsetBuffer<uint16_t> initial(entries, 0);
            for (size_t i = 0; i < entries; ++i) initial.data()[i] = InitialSum(i, random);
            // The add works in place, so each implementation gets its own copy, and initial stays
            // untouched for computing the expected values.
            OffsetBuffer<uint16_t> reference(entries, 0);
            OffsetBuffer<uint16_t> dispatched(entries, 0);
            OffsetBuffer<uint16_t> kernel(entries, 0);
            const size_t bytes = entries * sizeof(uint16_t);
            std::memcpy(reference.data(), initial.data(), bytes);
            std::memcpy(dispatched.data(), initial.data(), bytes);
            std::memcpy(kernel.data(), initial.data(), bytes);

            AddSaturatingScalar(reference.data(), plane.data(), count);
            for (size_t i = 0; i < entries; ++i) {
                // Added in 32 bits, since 65535 + 255 = 65790 would wrap to 254 in 16 bits before
                // min could clamp it. Entries from count on must keep their initial value.
                const uint32_t expected =
                    i < static_cast<size_t>(count) ? std::min<uint32_t>(65535, uint32_t{initial.data()[i]} + plane.data()[i])
                                                   : initial.data()[i];
                ASSERT_EQ(reference.data()[i], expected) << "offset " << offset << " count " << count << " at " << i;
            }
            AddSaturating(dispatched.data(), plane.data(), count);
            ASSERT_EQ(std::memcmp(dispatched.data(), reference.data(), bytes), 0) << "offset " << offset << " count " << count;
            if (sse2) {
                sse2->addSaturating(kernel.data(), plane.data(), count);
                ASSERT_EQ(std::memcmp(kernel.data(), reference.data(), bytes), 0) << "offset " << offset << " count " << count;
            }
        }
    }
}

// 64 frames, as the accumulator adds between folds, onto sums that start
// high: both kernels saturate alike, and many entries end at 65535.
TEST(AddSaturating, SixtyFourFramesSaturateAlike) {
    const DspKernels* sse2 = Sse2Kernels();
    // 301 = 18 * 16 + 13, so the length is not a whole number of 16-byte blocks.
    const int32_t count = 301;
    OffsetBuffer<uint16_t> reference(count, 0);
    OffsetBuffer<uint16_t> kernel(count, 0);
    std::vector<uint32_t> expected(count);
    for (int32_t i = 0; i < count; ++i) {
        // The highest start is 50000 + 300 * 50 = 65000, which still fits 16 bits.
        reference.data()[i] = kernel.data()[i] = static_cast<uint16_t>(50000 + i * 50);
        expected[i] = reference.data()[i];
    }
    std::mt19937 random(100);
    for (uint32_t frame = 0; frame < 64; ++frame) {
        OffsetBuffer<uint8_t> plane(count, frame % 16);
        for (int32_t i = 0; i < count; ++i) plane.data()[i] = static_cast<uint8_t>(random());
        AddSaturatingScalar(reference.data(), plane.data(), count);
        if (sse2) sse2->addSaturating(kernel.data(), plane.data(), count);
        for (int32_t i = 0; i < count; ++i) expected[i] = std::min<uint32_t>(65535, expected[i] + plane.data()[i]);
    }
    int saturated = 0;
    for (int32_t i = 0; i < count; ++i) {
        ASSERT_EQ(reference.data()[i], expected[i]) << "at " << i;
        if (sse2) {
            ASSERT_EQ(kernel.data()[i], reference.data()[i]) << "at " << i;
        }
        if (reference.data()[i] == 65535) ++saturated;
    }
    // Keeps the comparison from passing without saturation: 64 random bytes add about 8160, so
    // starts above roughly 57375, about half of the entries, should reach 65535.
    EXPECT_GT(saturated, 50);
}

}  // namespace
}  // namespace VornMultiZodivEruverter
