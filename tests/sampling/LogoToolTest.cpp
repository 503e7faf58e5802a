/*
 * Checks that CLogoTool finds the edges of a station logo in accumulated pictures and recognises
 * the same logo in another accumulation. Synthetic pictures with noise go through a
 * CFrameAccumulator, Extract takes the edges from the finished sums, and Match then scores an
 * accumulation against those edges from 0 to 1. Extract has to come before Match, since a tool
 * without edges scores 0.
 */
#include <gtest/gtest.h>

#include "tests/support/FakeSource.h"
#include "sampling/FrameAccumulator.h"
#include "sampling/LogoTool.h"
#include "tests/support/PictureBuilder.h"

namespace VornMultiZodivEruverter {
namespace {

using VornTest::Corner;
using VornTest::Describe;
using VornTest::YV12Picture;

constexpr int32_t kWidth = 360;
constexpr int32_t kHeight = 288;
constexpr int kFrames = 16;

// An accumulation of noisy programme pictures, with or without a logo; the
// noise differs from picture to picture (and with `seed`).
void AccumulateProgramme(CFrameAccumulator& accumulator, bool logo, Corner corner, uint32_t seed,
                         int32_t width = kWidth, int32_t height = kHeight) {
    // A failed assertion in a helper leaves only the helper, so the calling test would go on with
    // an accumulation that has no frames.
    ASSERT_TRUE(accumulator.Init(width, height));
    for (int f = 0; f < kFrames; ++f) {
        YV12Picture picture(width, height, 120);
        // Seed 1 gives noise seeds 1000 to 1015 and seed 2 gives 2000 to 2015, so with 16 frames
        // two accumulations never share a noise pattern.
        picture.Noise(12, seed * 1000 + static_cast<uint32_t>(f));
        if (logo) picture.Logo(corner, 40);
        accumulator.AddFrame(picture.Luma());
    }
    accumulator.Finish();
}

TEST(LogoTool, ExtractRefusesMissingAccumulations) {
    CLogoTool tool;
    EXPECT_EQ(Describe(tool.Extract(nullptr)), "1 CLogoTool::Extract: Null pointer argument");
    CFrameAccumulator accumulator;
    EXPECT_EQ(Describe(tool.Extract(&accumulator)), "1 CLogoTool::Extract: video frame is not initialized");
    ASSERT_TRUE(accumulator.Init(kWidth, kHeight));
    // Blocks alone are not enough: without a single frame the accumulation is refused with the
    // same message as one that was never initialised.
    EXPECT_EQ(Describe(tool.Extract(&accumulator)), "1 CLogoTool::Extract: video frame is not initialized");
    EXPECT_EQ(tool.EdgeCount(), 0);
    EXPECT_EQ(tool.Match(&accumulator), 0.0);
}

TEST(LogoTool, AccumulationWithoutEdgesGivesNoEdgesAndNoMatch) {
    CLogoTool tool;
    CFrameAccumulator accumulator;
    AccumulateProgramme(accumulator, false, Corner::TopLeft, 1);
    EXPECT_EQ(Describe(tool.Extract(&accumulator)), "ok");
    EXPECT_EQ(tool.EdgeCount(), 0);
    // The size is taken over even though no edge was found, so finding nothing counts as a valid
    // result and not as an error.
    EXPECT_EQ(tool.Width(), kWidth);
    EXPECT_EQ(tool.Match(&accumulator), 0.0);
}

struct QuadrantCase {
    Corner corner;
    int32_t top;  // the quadrant the logo lies in
    int32_t left;
};

TEST(LogoTool, ExtractsTheLogoQuadrantAndMatchesItAgain) {
    // Each quadrant leaves out a margin of 16 pixels at the picture's border. Top rows run from 16
    // to 143 and bottom rows from 144 to 271; left columns run from 16 to 179 and right ones from
    // 180 to 343.
    const QuadrantCase cases[] = {
        {Corner::TopLeft, 16, 16},
        {Corner::TopRight, 16, kWidth / 2},
        {Corner::BottomRight, kHeight / 2, kWidth / 2},
        {Corner::BottomLeft, kHeight / 2, 16},
    };
    for (const QuadrantCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.corner));
        CFrameAccumulator withLogo;
        AccumulateProgramme(withLogo, true, c.corner, 1);
        CLogoTool tool;
        ASSERT_EQ(Describe(tool.Extract(&withLogo)), "ok");
        // The logo's two outer and two inner vertical edges, two columns each, 40 rows high.
        EXPECT_GE(tool.EdgeCount(), 4 * 40);
        // Four edges of two columns and 40 rows make 320 at most; the lower bound of 160 allows
        // one column per edge.
        EXPECT_LE(tool.EdgeCount(), 8 * 40);
        int rising = 0;
        for (int32_t i = 0; i < tool.EdgeCount(); ++i) {
            // An edge stores its position as row * width + column, so pixel 7300 lies in row 7300
            // / 360 = 20 and column 100.
            const int32_t row = tool.Edges()[i].pixel / kWidth;
            const int32_t column = tool.Edges()[i].pixel % kWidth;
            ASSERT_GE(row, c.top);
            ASSERT_LT(row, c.top + kHeight / 2 - 16);
            ASSERT_GE(column, c.left);
            ASSERT_LT(column, c.left + kWidth / 2 - 16);
            if (tool.Edges()[i].polarity > 0) ++rising;
        }
        // A stroke brighter than its surroundings has one rising and one falling side, so exactly
        // half of the edges must be rising.
        EXPECT_EQ(rising * 2, tool.EdgeCount());

        EXPECT_EQ(tool.Match(&withLogo), 1.0);
        CFrameAccumulator otherProgramme;
        AccumulateProgramme(otherProgramme, true, c.corner, 2);
        // The noise differs from the extracted accumulation, so a few edges may fail, unlike the
        // exact 1.0 above.
        EXPECT_GE(tool.Match(&otherProgramme), 0.95);
        CFrameAccumulator noLogo;
        AccumulateProgramme(noLogo, false, c.corner, 3);
        EXPECT_LE(tool.Match(&noLogo), 0.05);
    }
}

TEST(LogoTool, MatchRefusesAnAccumulationOfAnotherSize) {
    CFrameAccumulator withLogo;
    AccumulateProgramme(withLogo, true, Corner::BottomRight, 1);
    CLogoTool tool;
    ASSERT_EQ(Describe(tool.Extract(&withLogo)), "ok");
    // Makes sure that the zeros below come from the wrong size and the null pointer, not from a
    // tool without edges.
    ASSERT_GT(tool.EdgeCount(), 0);
    CFrameAccumulator small;
    AccumulateProgramme(small, true, Corner::BottomRight, 1, 320, 240);
    EXPECT_EQ(tool.Match(&small), 0.0);
    EXPECT_EQ(tool.Match(nullptr), 0.0);
}

}  // namespace
}  // namespace VornMultiZodivEruverter
