#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sampling/BoundingBox.h"
#include "sampling/FrameAccumulator.h"
#include "tests/support/PictureBuilder.h"

namespace VornMultiZodivEruverter {
namespace {

using VornTest::YV12Picture;

constexpr int32_t kWidth = 720;
constexpr int32_t kHeight = 576;

// A finished accumulation of `frames` copies of `picture`'s luma plane.
void Accumulate(CFrameAccumulator& accumulator, const YV12Picture& picture, int frames) {
    ASSERT_TRUE(accumulator.Init(picture.Width(), picture.Height()));
    for (int f = 0; f < frames; ++f) accumulator.AddFrame(picture.Luma());
    accumulator.Finish();
}

struct BoxCase {
    const char* name;
    YV12Picture picture;
    BoundingBox expected;
};

TEST(BoundingBox, MarginsOfFullSizeAccumulations) {
    const BoxCase cases[] = {
        // Every pixel at or below 20 is border: no margin within a quarter.
        {"black", YV12Picture(kWidth, kHeight, 20), {-1, -1, -1, -1}},
        // Row 0's sum is never taken, so the top margin is 2.
        {"uniformly bright", YV12Picture(kWidth, kHeight, 21), {2, 1, 1, 1}},
        {"letterboxed 60 rows", YV12Picture(kWidth, kHeight, 120).Letterbox(60), {61, 61, 1, 1}},
        // The spike pass removes a single bright row inside the bar.
        {"letterbox with one bright row",
         YV12Picture(kWidth, kHeight, 120).Letterbox(60).Rectangle(30, 0, 1, kWidth, 235),
         {61, 61, 1, 1}},
        {"pillarboxed 90 columns", YV12Picture(kWidth, kHeight, 120).Pillarbox(90), {2, 1, 91, 91}},
        // Bars beyond a quarter of the picture give no margin.
        {"letterboxed 150 rows", YV12Picture(kWidth, kHeight, 120).Letterbox(150), {-1, -1, 1, 1}},
        // A bright line exactly at the quarter still counts as no margin.
        {"letterboxed 143 rows", YV12Picture(kWidth, kHeight, 120).Letterbox(143), {-1, -1, 1, 1}},
        {"letterboxed 142 rows", YV12Picture(kWidth, kHeight, 120).Letterbox(142), {143, 143, 1, 1}},
    };
    CBoundingBoxTool tool;
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        CFrameAccumulator accumulator;
        Accumulate(accumulator, c.picture, 3);
        BoundingBox box{7, 7, 7, 7};
        ASSERT_TRUE(tool.Compute(&accumulator, &box));
        EXPECT_EQ(box.top, c.expected.top);
        EXPECT_EQ(box.bottom, c.expected.bottom);
        EXPECT_EQ(box.left, c.expected.left);
        EXPECT_EQ(box.right, c.expected.right);
    }
}

TEST(BoundingBox, ComputeRefusesMissingData) {
    CBoundingBoxTool tool;
    CFrameAccumulator accumulator;
    BoundingBox box{7, 7, 7, 7};
    EXPECT_FALSE(tool.Compute(nullptr, &box));
    EXPECT_FALSE(tool.Compute(&accumulator, &box));
    ASSERT_TRUE(accumulator.Init(64, 64));
    EXPECT_FALSE(tool.Compute(&accumulator, &box));  // no frames
    accumulator.AddFrame(YV12Picture(64, 64, 100).Luma());
    accumulator.Finish();
    EXPECT_FALSE(tool.Compute(&accumulator, nullptr));
    EXPECT_EQ(box.top, 7);
    EXPECT_EQ(box.right, 7);
}

// The line arrays are kept and only grow: a smaller picture after a larger
// one is measured on its own lines.
TEST(BoundingBox, ToolServesPicturesOfChangingSize) {
    CBoundingBoxTool tool;
    CFrameAccumulator large;
    Accumulate(large, YV12Picture(kWidth, kHeight, 120).Letterbox(60), 2);
    CFrameAccumulator small;
    Accumulate(small, YV12Picture(160, 120, 120).Pillarbox(10), 2);
    BoundingBox box{};
    ASSERT_TRUE(tool.Compute(&large, &box));
    ASSERT_TRUE(tool.Compute(&small, &box));
    EXPECT_EQ(box.top, 2);
    EXPECT_EQ(box.bottom, 1);
    EXPECT_EQ(box.left, 11);
    EXPECT_EQ(box.right, 11);
}

// frames x width x 20 passes 2^31 here; the threshold must not wrap negative.
TEST(BoundingBox, LongWideAccumulationKeepsAPositiveThreshold) {
    const int32_t width = 1100000;
    const int32_t height = 4;
    const std::vector<uint8_t> plane(static_cast<size_t>(width) * height, 100);
    CFrameAccumulator accumulator;
    ASSERT_TRUE(accumulator.Init(width, height));
    for (int f = 0; f < 98; ++f) accumulator.AddFrame(plane.data());
    accumulator.Finish();
    CBoundingBoxTool tool;
    BoundingBox box{};
    ASSERT_TRUE(tool.Compute(&accumulator, &box));
    // A quarter of 4 rows is 1: the row scans stop at once.
    EXPECT_EQ(box.top, -1);
    EXPECT_EQ(box.bottom, -1);
    EXPECT_EQ(box.left, 1);
    EXPECT_EQ(box.right, 1);
}

TEST(BoundingBox, CompareGivesTheShareOfCommonMargins) {
    const BoundingBox letterbox{61, 61, 1, 1};
    const BoundingBox fullFrame{2, 1, 1, 1};
    const BoundingBox none{-1, -1, -1, -1};
    EXPECT_EQ(CompareBoundingBoxes(&letterbox, &letterbox), 1.0);
    EXPECT_EQ(CompareBoundingBoxes(&none, &none), 0.0);
    EXPECT_EQ(CompareBoundingBoxes(&letterbox, nullptr), 0.0);
    EXPECT_EQ(CompareBoundingBoxes(nullptr, &letterbox), 0.0);
    EXPECT_DOUBLE_EQ(CompareBoundingBoxes(&letterbox, &fullFrame), 5.0 / 124.0);
    EXPECT_DOUBLE_EQ(CompareBoundingBoxes(&fullFrame, &letterbox), 5.0 / 124.0);
    // Against no margins at all the difference outweighs the maximum.
    EXPECT_EQ(CompareBoundingBoxes(&fullFrame, &none), 0.0);
    EXPECT_EQ(CompareBoundingBoxes(&letterbox, &none), 0.0);
}

}  // namespace
}  // namespace VornMultiZodivEruverter
