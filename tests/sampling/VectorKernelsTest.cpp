// The vector kernels against their scalar references on identical inputs:
// every length up to 300, every start alignment, saturating partial sums.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "sampling/SumBytes.h"
#include "sampling/VectorKernels.h"

namespace VornMultiZodivEruverter {
namespace {

std::vector<uint8_t> RandomBytes(size_t count, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(count);
    for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
    return bytes;
}

// Adds in 64 bits and keeps the low 32, which is the value a wrapping 32-bit sum must also reach.
uint32_t PlainSum(const uint8_t* data, int32_t count) {
    uint64_t sum = 0;
    for (int32_t i = 0; i < count; ++i) sum += data[i];
    return static_cast<uint32_t>(sum);
}

// A 16-byte aligned address inside `buffer`, moved on by `offset`.
template <class T>
T* AlignedAt(std::vector<T>& buffer, size_t offset) {
    auto address = reinterpret_cast<uintptr_t>(buffer.data());
    // Adding 15 and clearing the low four bits rounds up to a multiple of 16: 0x1003 becomes
    // 0x1012 and then 0x1010, while 0x1010 stays as it is. Up to 15 bytes at the start of the
    // buffer are skipped, so callers must allocate spare room.
    address = (address + 15) & ~static_cast<uintptr_t>(15);
    // The offset counts elements of T, not bytes, so it moves a uint16_t pointer by two bytes per
    // step.
    return reinterpret_cast<T*>(address) + offset;
}

TEST(SumBytes, VectorEqualsScalarForEveryLengthAndAlignment) {
    // Up to 15 bytes lost to rounding, an offset of up to 15 and 300 bytes of data need 330 bytes,
    // which the 364 here cover.
    std::vector<uint8_t> buffer = RandomBytes(300 + 64, 7);
    // Runs of 255 make the lanes carry.
    for (size_t i = 100; i < 200; ++i) buffer[i] = 255;
    for (size_t alignment = 0; alignment < 16; ++alignment) {
        const uint8_t* data = AlignedAt(buffer, alignment);
        for (int32_t count = 0; count <= 300; ++count) {
            const uint32_t expected = PlainSum(data, count);
            ASSERT_EQ(SumBytesScalar(data, count), expected) << "alignment " << alignment << " count " << count;
            ASSERT_EQ(SumBytesVector(data, count), expected) << "alignment " << alignment << " count " << count;
            // The general entry point has to agree with both kernels, whichever way it computes
            // the sum.
            ASSERT_EQ(SumBytes(data, count), expected);
        }
    }
}

TEST(SumBytes, RefusesNullAndNegativeCounts) {
    const uint8_t byte = 9;
    // Null is refused even with a positive count, and a negative count even with a valid pointer.
    // The result is 0 in both cases, the same as for an empty run.
    EXPECT_EQ(SumBytes(nullptr, 10), 0u);
    EXPECT_EQ(SumBytes(&byte, -1), 0u);
    EXPECT_EQ(SumBytesVector(nullptr, 10), 0u);
    EXPECT_EQ(SumBytesScalar(&byte, 0), 0u);
    EXPECT_EQ(SumBytesWide(nullptr, 10), 0u);
    EXPECT_EQ(SumBytesWide(&byte, -5), 0u);
}

// 16,843,010 bytes of 255 sum to 2^32 + 254: the 32-bit sum wraps, the wide
// one does not, and a sum beyond 2^31 stays positive.
TEST(SumBytes, WideSumOfLargeBrightPictureIsExact) {
    const int32_t count = 16843010;
    // The extra byte lets the sums below start at data() + 1, away from a 16-byte boundary.
    std::vector<uint8_t> bright(static_cast<size_t>(count) + 1, 255);
    const uint64_t exact = uint64_t{255} * count;
    EXPECT_EQ(SumBytesWide(bright.data() + 1, count), exact);
    // 255 * 16,843,010 = 4,294,967,550, so after wrapping at 4,294,967,296 the 32-bit sums must
    // both be 254.
    EXPECT_EQ(SumBytes(bright.data() + 1, count), static_cast<uint32_t>(exact));
    EXPECT_EQ(SumBytesScalar(bright.data() + 1, count), static_cast<uint32_t>(exact));
    // A 4K picture's worth (8,421,505 bytes of 255 exceed 2,147,483,647).
    EXPECT_EQ(SumBytesWide(bright.data(), 8421505), uint64_t{255} * 8421505);
}

TEST(AddSaturating, VectorEqualsScalarForEveryLengthAndAlignment) {
    const std::vector<uint8_t> planeBytes = RandomBytes(300 + 64, 11);
    std::mt19937 random(5);
    std::vector<uint16_t> initial(300);
    // Values near the top saturate, the rest add plainly.
    for (size_t i = 0; i < initial.size(); ++i) {
        // Every third value starts between 65236 and 65535, so many bytes push it over the top:
        // 65400 + 200 would be 65600 and has to stop at 65535.
        initial[i] = static_cast<uint16_t>(i % 3 == 0 ? 65535 - random() % 300 : random() % 65536);
    }
    std::vector<uint16_t> scalarBuffer(300 + 16);
    std::vector<uint16_t> vectorBuffer(300 + 16);
    // AlignedAt takes a non-const vector, so the constant bytes are copied once into a buffer it
    // accepts.
    std::vector<uint8_t> plane(planeBytes);
    for (size_t alignment = 0; alignment < 16; ++alignment) {
        const uint8_t* source = AlignedAt(plane, alignment);
        for (int32_t count = 0; count <= 300; ++count) {
            uint16_t* scalar = AlignedAt(scalarBuffer, 0);
            uint16_t* vector = AlignedAt(vectorBuffer, 0);
            // The kernels add in place, so both destinations have to be filled again for every
            // count; otherwise sums of the previous round would be carried on.
            std::copy(initial.begin(), initial.begin() + count, scalar);
            std::copy(initial.begin(), initial.begin() + count, vector);
            AddSaturatingScalar(scalar, source, count);
            AddSaturatingVector(vector, source, count);
            for (int32_t i = 0; i < count; ++i) {
                // Adding in 32 bits keeps the true sum, which 16 bits would wrap before min could
                // cap it.
                const uint32_t expected = std::min<uint32_t>(65535, uint32_t{initial[i]} + source[i]);
                ASSERT_EQ(scalar[i], expected) << "alignment " << alignment << " count " << count << " at " << i;
                ASSERT_EQ(vector[i], expected) << "alignment " << alignment << " count " << count << " at " << i;
            }
        }
    }
}

// 64 frames onto partial sums that start high: both paths saturate alike.
TEST(AddSaturating, SixtyFourFramesSaturateAlike) {
    // 301 = 18 * 16 + 13, so a tail remains after the full groups of 16.
    const int32_t count = 301;
    std::vector<uint16_t> scalarBuffer(count + 16);
    std::vector<uint16_t> vectorBuffer(count + 16);
    uint16_t* scalar = AlignedAt(scalarBuffer, 0);
    uint16_t* vector = AlignedAt(vectorBuffer, 0);
    std::vector<uint32_t> expected(count);
    // Starts run from 50000 to 65000, so none is saturated at first. 64 frames add at most 64 *
    // 255 = 16320 to each.
    for (int32_t i = 0; i < count; ++i) scalar[i] = vector[i] = static_cast<uint16_t>(50000 + i * 50);
    for (int32_t i = 0; i < count; ++i) expected[i] = scalar[i];
    for (uint32_t frame = 0; frame < 64; ++frame) {
        std::vector<uint8_t> plane = RandomBytes(count + 3, 100 + frame);
        // The source start cycles through offsets 0 to 3, which is why each plane has three bytes
        // to spare.
        const uint8_t* source = plane.data() + frame % 4;
        AddSaturatingScalar(scalar, source, count);
        AddSaturatingVector(vector, source, count);
        // A value that has reached 65535 stays there, because bytes only add to it.
        for (int32_t i = 0; i < count; ++i) expected[i] = std::min<uint32_t>(65535, expected[i] + source[i]);
    }
    int saturated = 0;
    for (int32_t i = 0; i < count; ++i) {
        ASSERT_EQ(vector[i], scalar[i]) << "at " << i;
        ASSERT_EQ(scalar[i], expected[i]) << "at " << i;
        if (scalar[i] == 65535) ++saturated;
    }
    // Guards the test itself: if hardly any value reached the cap, equal results would say little
    // about saturation.
    EXPECT_GT(saturated, 50);
}

}  // namespace
}  // namespace VornMultiZodivEruverter
