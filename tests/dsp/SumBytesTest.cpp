// The byte sum: the scalar reference against a plain 64-bit sum, the SSE2
// kernel against the reference, for every length and start offset.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "dsp/SumBytes.h"
#include "tests/dsp/KernelCheck.h"

namespace VornMultiZodivEruverter {
namespace {

using VornTest::KernelLengths;
using VornTest::OffsetBuffer;

uint32_t PlainSum(const uint8_t* data, int32_t count) {
    uint64_t sum = 0;
    for (int32_t i = 0; i < count; ++i) sum += data[i];
    return static_cast<uint32_t>(sum);
}

// Random bytes, runs of 255 that make every lane carry, and runs of 0.
void Fill(uint8_t* data, int32_t count, std::mt19937& random) {
    for (int32_t i = 0; i < count; ++i) {
        const int32_t run = (i / 97) % 3;
        data[i] = run == 0 ? static_cast<uint8_t>(random()) : run == 1 ? 255 : 0;
    }
}

TEST(SumBytes, KernelsEqualTheReferenceForEveryLengthAndOffset) {
    const DspKernels* sse2 = Sse2Kernels();
    const std::vector<int32_t> lengths = KernelLengths();
    std::mt19937 random(7);
    for (size_t offset = 0; offset < 16; ++offset) {
        for (int32_t count : lengths) {
            OffsetBuffer<uint8_t> buffer(static_cast<size_t>(count), offset);
            Fill(buffer.data(), count, random);
            const uint32_t reference = SumBytesScalar(buffer.data(), count);
            ASSERT_EQ(reference, PlainSum(buffer.data(), count)) << "offset " << offset << " count " << count;
            ASSERT_EQ(SumBytes(buffer.data(), count), reference) << "offset " << offset << " count " << count;
            if (sse2) {
                ASSERT_EQ(sse2->sumBytes(buffer.data(), count), reference) << "offset " << offset << " count " << count;
            }
        }
    }
}

TEST(SumBytes, RefusesNullAndNegativeCounts) {
    const uint8_t byte = 9;
    EXPECT_EQ(SumBytes(nullptr, 10), 0u);
    EXPECT_EQ(SumBytes(&byte, -1), 0u);
    EXPECT_EQ(SumBytesScalar(&byte, 0), 0u);
    EXPECT_EQ(SumBytesScalar(nullptr, 10), 0u);
    if (const DspKernels* sse2 = Sse2Kernels()) {
        EXPECT_EQ(sse2->sumBytes(nullptr, 10), 0u);
        EXPECT_EQ(sse2->sumBytes(&byte, -1), 0u);
    }
    EXPECT_EQ(SumBytesWide(nullptr, 10), 0u);
    EXPECT_EQ(SumBytesWide(&byte, -5), 0u);
}

// 16,843,010 bytes of 255 sum to 2^32 + 254: the 32-bit sum wraps, the wide
// one does not, and a sum beyond 2^31 stays positive.
TEST(SumBytes, WideSumOfLargeBrightPictureIsExact) {
    const int32_t count = 16843010;
    std::vector<uint8_t> bright(static_cast<size_t>(count) + 1, 255);
    const uint64_t exact = uint64_t{255} * count;
    EXPECT_EQ(SumBytesWide(bright.data() + 1, count), exact);
    EXPECT_EQ(SumBytes(bright.data() + 1, count), static_cast<uint32_t>(exact));
    EXPECT_EQ(SumBytesScalar(bright.data() + 1, count), static_cast<uint32_t>(exact));
    if (const DspKernels* sse2 = Sse2Kernels()) {
        EXPECT_EQ(sse2->sumBytes(bright.data() + 1, count), static_cast<uint32_t>(exact));
    }
    // A 4K picture's worth (8,421,505 bytes of 255 exceed 2,147,483,647).
    EXPECT_EQ(SumBytesWide(bright.data(), 8421505), uint64_t{255} * 8421505);
}

}  // namespace
}  // namespace VornMultiZodivEruverter
