/*
 * Checks CFrameAccumulator, which adds up 8-bit planes pixel by pixel and derives mean brightness
 * from the sums. Frames collect in partial sums first, and these are folded into the 32-bit sums
 * at 64 frames or by Finish, so the tests read Sums after Finish or exactly on a fold. Init has to
 * succeed before a frame counts, and either Reset or another Init starts over. Expected values
 * come from plain loops over the same bytes or from constant planes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "tests/support/Capture.h"
#include "sampling/FrameAccumulator.h"

namespace VornMultiZodivEruverter {
namespace {

// An odd size, so that the last group of a row is shorter than 16 pixels.
constexpr int32_t kWidth = 37;
constexpr int32_t kHeight = 23;
// 37 * 23 = 851 pixels, which is 53 groups of 16 and 3 left over, so the plane as a whole has a
// short tail too.
constexpr int32_t kPixels = kWidth * kHeight;

// Each plane has one byte more than kPixels, so that a test can start at data() + 1 and still read
// a full plane. The fixed seed makes every run use the same bytes.
std::vector<std::vector<uint8_t>> RandomPlanes(int count, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<std::vector<uint8_t>> planes(static_cast<size_t>(count), std::vector<uint8_t>(kPixels + 1));
    for (auto& plane : planes) {
        for (uint8_t& byte : plane) byte = static_cast<uint8_t>(random());
    }
    return planes;
}

TEST(FrameAccumulator, InitRefusesNegativeAndOversizedPlanes) {
    CFrameAccumulator accumulator;
    ASSERT_TRUE(accumulator.Init(kWidth, kHeight));
    // The accumulator already holds blocks here, so this also shows that a refused Init gives up
    // the earlier size and sums instead of keeping them.
    EXPECT_FALSE(accumulator.Init(-1, kHeight));
    EXPECT_FALSE(accumulator.HasSums());
    EXPECT_EQ(accumulator.Width(), 0);
    EXPECT_EQ(accumulator.PixelCount(), 0);

    // A product beyond 32 bits, and one whose sums block would need more
    // than 2^32 bytes, are refused before anything is allocated.
    EXPECT_FALSE(accumulator.Init(65536, 65536));
    // 40000 * 30000 = 1,200,000,000 pixels still fits in 32 bits, but at 4 bytes a sum the block
    // would take 4,800,000,000 bytes, above 4,294,967,296.
    EXPECT_FALSE(accumulator.Init(40000, 30000));
    EXPECT_FALSE(accumulator.HasSums());
    EXPECT_EQ(accumulator.PixelCount(), 0);
}

TEST(FrameAccumulator, InitWithTheCurrentSizeKeepsTheBlocksAndResets) {
    CFrameAccumulator accumulator;
    ASSERT_TRUE(accumulator.Init(kWidth, kHeight));
    const int32_t* sums = accumulator.Sums();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(sums) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(accumulator.PartialSums()) % 16, 0u);

    const auto planes = RandomPlanes(2, 3);
    accumulator.AddFrame(planes[0].data());
    // Both fields are set by hand to nonzero values, so that the zeros found after the second Init
    // prove it cleared them.
    accumulator.complete = 1;
    accumulator.startTime = 5;
    ASSERT_TRUE(accumulator.Init(kWidth, kHeight));
    EXPECT_EQ(accumulator.Sums(), sums);
    EXPECT_EQ(accumulator.FrameCount(), 0);
    EXPECT_EQ(accumulator.complete, 0);
    EXPECT_EQ(accumulator.startTime, 0);
    EXPECT_EQ(accumulator.PartialSums()[0], 0);
}

TEST(FrameAccumulator, AddFrameWithoutBlocksOrPlaneOnlyTraces) {
    VornTest::TraceCapture trace;
    CFrameAccumulator accumulator;
    const uint8_t plane[4] = {1, 2, 3, 4};
    accumulator.AddFrame(plane);
    ASSERT_TRUE(accumulator.Init(2, 2));
    // Blocks exist now but the plane is null. Each of the two calls leaves its own trace line and
    // neither raises the frame count.
    accumulator.AddFrame(nullptr);
    EXPECT_EQ(trace.Text(), "******* 1 ******** \n******* 1 ******** \n");
    EXPECT_EQ(accumulator.FrameCount(), 0);
}

// From unaligned planes, past one fold of the partial sums.
TEST(FrameAccumulator, HoldsEveryFrameAcrossAFold) {
    const auto planes = RandomPlanes(70, 9);
    std::vector<int64_t> expected(kPixels, 0);
    double total = 0.0;
    for (const auto& plane : planes) {
        for (int32_t i = 0; i < kPixels; ++i) {
            // The index is one higher than the pixel because the frames are passed from data() +
            // 1.
            expected[static_cast<size_t>(i)] += plane[static_cast<size_t>(i) + 1];
            total += plane[static_cast<size_t>(i) + 1];
        }
    }

    CFrameAccumulator accumulator;
    ASSERT_TRUE(accumulator.Init(kWidth, kHeight));
    std::vector<int64_t> firstSixtyFour(kPixels, 0);
    for (int f = 0; f < 64; ++f) {
        accumulator.AddFrame(planes[static_cast<size_t>(f)].data() + 1);
        for (int32_t i = 0; i < kPixels; ++i) {
            firstSixtyFour[static_cast<size_t>(i)] += planes[static_cast<size_t>(f)][static_cast<size_t>(i) + 1];
        }
    }
    // The 64th frame triggers the fold, so the sums are complete here without Finish.
    EXPECT_EQ(accumulator.PartialCount(), 0);
    for (int32_t i = 0; i < kPixels; ++i) ASSERT_EQ(accumulator.Sums()[i], firstSixtyFour[static_cast<size_t>(i)]);

    for (int f = 64; f < 70; ++f) accumulator.AddFrame(planes[static_cast<size_t>(f)].data() + 1);
    // 70 - 64 = 6 frames are still waiting in the partial sums, and Finish has to fold them before
    // Sums covers all 70.
    EXPECT_EQ(accumulator.PartialCount(), 6);
    accumulator.Finish();
    EXPECT_EQ(accumulator.FrameCount(), 70);
    for (int32_t i = 0; i < kPixels; ++i) ASSERT_EQ(accumulator.Sums()[i], expected[static_cast<size_t>(i)]);
    EXPECT_DOUBLE_EQ(accumulator.MeanLuminance(), total / (70.0 * kPixels));
}

TEST(FrameAccumulator, FirstFrameLuminanceIsTheFirstFrameAfterReset) {
    CFrameAccumulator accumulator;
    ASSERT_TRUE(accumulator.Init(kWidth, kHeight));
    const std::vector<uint8_t> dark(kPixels, 10);
    const std::vector<uint8_t> bright(kPixels, 200);
    accumulator.AddFrame(dark.data());
    for (int f = 0; f < 5; ++f) accumulator.AddFrame(bright.data());
    EXPECT_DOUBLE_EQ(accumulator.FirstFrameLuminance(), 10.0);
    accumulator.Reset();
    EXPECT_DOUBLE_EQ(accumulator.FirstFrameLuminance(), 0.0);
    accumulator.AddFrame(bright.data());
    accumulator.AddFrame(dark.data());
    EXPECT_DOUBLE_EQ(accumulator.FirstFrameLuminance(), 200.0);
    accumulator.Finish();
    // One bright and one dark frame since Reset give (200 + 10) / 2 = 105. The six earlier frames
    // would shift this mean if Reset had left them in the sums.
    EXPECT_DOUBLE_EQ(accumulator.MeanLuminance(), 105.0);
}

// 8,421,504 frames of 255 are the most a 32-bit signed sum holds; later
// frames are not added instead of wrapping the sums.
TEST(FrameAccumulator, SumsStopBeforeTheyCouldOverflow) {
    CFrameAccumulator accumulator;
    ASSERT_TRUE(accumulator.Init(1, 1));
    const uint8_t bright = 255;
    for (int32_t f = 0; f < 8421504 + 100; ++f) accumulator.AddFrame(&bright);
    accumulator.Finish();
    EXPECT_EQ(accumulator.FrameCount(), 8421504);
    // 255 * 8,421,504 = 2,147,483,520. One more frame would make 2,147,483,775, past the limit of
    // 2,147,483,647, so the 100 extra frames must change neither the count nor the sum.
    EXPECT_EQ(accumulator.Sums()[0], 255 * 8421504);
    EXPECT_EQ(accumulator.MeanLuminance(), 255.0);
}

TEST(FrameAccumulator, FinishWithoutFramesGivesZeroMean) {
    CFrameAccumulator accumulator;
    // Finish must cope with having no blocks at all, and below with blocks but no frames. Both
    // have to give 0 and not the result of dividing by zero.
    accumulator.Finish();
    EXPECT_EQ(accumulator.MeanLuminance(), 0.0);
    ASSERT_TRUE(accumulator.Init(kWidth, kHeight));
    accumulator.Finish();
    EXPECT_EQ(accumulator.MeanLuminance(), 0.0);
}

}  // namespace
}  // namespace VornMultiZodivEruverter
