// The video sample analyzers: refusals and lifecycle, plane means, and the
// block analyzer's sparse history with its continuity records.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/AllocationFailure.h"
#include "tests/support/AnalyzerBag.h"
#include "sampling/BlockVideoAnalyzer.h"
#include "tests/support/Capture.h"
#include "sampling/FrameColorAnalyzer.h"
#include "tests/support/PictureBuilder.h"
#include "sampling/VideoTimeAnalyzer.h"

namespace VornTest {
namespace {

using namespace VornMultiZodivEruverter;

// The caller gets an analyzer holding exactly one reference and has to give it back with Release.
// The count starts at zero in the constructor, so without the AddRef here a single Release would
// not balance.
template <class Analyzer>
Analyzer* Make(IVornConfigurablePropertyBag* bag) {
    Analyzer* analyzer = new Analyzer(bag);
    analyzer->AddRef();
    return analyzer;
}

// A picture whose three planes have different constant values.
std::vector<uint8_t> Planes(int32_t width, int32_t height, uint8_t y, uint8_t v, uint8_t u) {
    // The planes follow each other as Y, V and U, with the last two a quarter of the size each. A
    // 64 x 48 picture has 3072 + 768 + 768 = 4608 bytes.
    const size_t size = static_cast<size_t>(width) * height;
    std::vector<uint8_t> bytes(size + size / 2, y);
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(size),
              bytes.begin() + static_cast<std::ptrdiff_t>(size + size / 4), v);
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(size + size / 4), bytes.end(), u);
    return bytes;
}

TEST(VideoAnalyzers, RefuseWithoutBag) {
    const std::vector<uint8_t> picture = Planes(32, 32, 1, 2, 3);
    CSampleAnalyzer* analyzers[] = {Make<CVideoTimeAnalyzer>(nullptr), Make<CFrameColorAnalyzer>(nullptr),
                                    Make<CBlockVideoAnalyzer>(nullptr)};
    for (CSampleAnalyzer* analyzer : analyzers) {
        EXPECT_EQ(analyzer->Begin(), VornCom::kEUnexpected);
        EXPECT_EQ(analyzer->End(), VornCom::kEUnexpected);
        EXPECT_EQ(analyzer->ProcessSample(picture.data(), static_cast<int32_t>(picture.size()), 0, 1),
                  VornCom::kEUnexpected);
        // A null result pointer is an argument error whether or not there is a bag, so this code
        // differs from the others.
        EXPECT_EQ(analyzer->QueryInterface(VornCom::IID_IUnknown, nullptr), VornCom::kEInvalidArg);
        // Zero shows that Make's reference was the last one, so none of the refused calls above
        // kept an extra one.
        EXPECT_EQ(analyzer->Release(), 0u);
    }
}

// One video format and what each analyzer's Begin must answer. The results are separate because
// the block analyzer also needs a frame duration and memory for its slots, so it can refuse a size
// that the colour analyzer takes.
struct FormatCase {
    const char* name;
    bool setFormat;
    int32_t width;
    int32_t height;
    int64_t timePerFrame;
    HResult colorResult;
    HResult blockResult;
    const char* blockTrace;
};

// Sizes from a host or a state file are checked before anything is sized from them.
TEST(VideoAnalyzers, BeginChecksTheFormat) {
    // 65536 * 65536 is 2^32 and would wrap to 0, and 65537 * 65537 would wrap to 131073, which
    // looks like a usable size. 46341 * 46340 = 2,147,441,940 still fits in 31 bits, so only the
    // block analyzer turns it down.
    const FormatCase cases[] = {
        {"no format", false, 0, 0, 0, VornCom::kEUnexpected, VornCom::kEUnexpected, ""},
        {"zero width", true, 0, 576, 400000, VornCom::kEUnexpected, VornCom::kEUnexpected, ""},
        {"top-down height", true, 720, -576, 400000, VornCom::kEUnexpected, VornCom::kEUnexpected, ""},
        {"product beyond 32 bits", true, 65536, 65536, 400000, VornCom::kEUnexpected, VornCom::kEUnexpected, ""},
        {"product wrapping to a small positive value", true, 65537, 65537, 400000, VornCom::kEUnexpected,
         VornCom::kEUnexpected, ""},
        {"no frame duration", true, 64, 48, 0, VornCom::kSOk, VornCom::kEInvalidArg, "time per frame : 0 \n"},
        {"slots beyond 32-bit accumulator sums", true, 46341, 46340, 400000, VornCom::kSOk, VornCom::kEOutOfMemory,
         "time per frame : 400000 \n"},
        {"SD", true, 720, 576, 400000, VornCom::kSOk, VornCom::kSOk, "time per frame : 400000 \n"},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        AnalyzerBag bag;
        // The first case leaves the bag without a format, which is a different state from a format
        // full of zeros.
        if (c.setFormat) bag.SetVideoFormat(c.width, c.height, c.timePerFrame);
        CFrameColorAnalyzer* color = Make<CFrameColorAnalyzer>(&bag);
        CBlockVideoAnalyzer* block = Make<CBlockVideoAnalyzer>(&bag);
        EXPECT_EQ(color->Begin(), c.colorResult);
        // The capture starts after the colour analyzer's Begin, so that the text compared below
        // comes from the block analyzer alone.
        TraceCapture trace;
        EXPECT_EQ(block->Begin(), c.blockResult);
        EXPECT_EQ(trace.Text(), c.blockTrace);
        // Slots may be held only after a successful Begin; a refused one must leave none behind.
        EXPECT_EQ(block->HoldsSlots(), c.blockResult == VornCom::kSOk);
        const uint8_t byte = 0;
        // One byte is too short for any of these pictures, so the error code tells the states
        // apart: a running analyzer complains about the sample, while one that did not begin
        // refuses the call itself.
        EXPECT_EQ(block->ProcessSample(&byte, 1, 0, 1),
                  c.blockResult == VornCom::kSOk ? VornCom::kEInvalidArg : VornCom::kEUnexpected);
        color->Release();
        block->Release();
    }
}

// A slot that cannot be had: no slot is kept, nothing leaks, and a later
// Begin succeeds.
TEST(BlockVideoAnalyzer, SlotAllocationFailure) {
    AnalyzerBag bag;
    bag.SetVideoFormat(64, 48);
    CBlockVideoAnalyzer* block = Make<CBlockVideoAnalyzer>(&bag);
    TraceCapture quiet;
    {
        // The size, 64 * 48 + 32 = 3104 bytes, must equal a request that Begin makes. If the slot
        // layout changes, this number has to follow, or nothing is refused and the test fails.
        ScopedNothrowFailure failure(64 * 48 + 32);
        EXPECT_EQ(block->Begin(), VornCom::kEOutOfMemory);
        // Exactly one refusal means that Begin gave up at the first failed slot instead of asking
        // for the rest.
        EXPECT_EQ(failure.Refused(), 1);
    }
    EXPECT_FALSE(block->HoldsSlots());
    const std::vector<uint8_t> picture = Planes(64, 48, 1, 2, 3);
    EXPECT_EQ(block->ProcessSample(picture.data(), static_cast<int32_t>(picture.size()), 0, 1), VornCom::kEUnexpected);
    // The failure scope has ended, so the same object must now be able to begin; the failed
    // attempt may not leave it in a state that blocks this.
    EXPECT_EQ(block->Begin(), VornCom::kSOk);
    EXPECT_TRUE(block->HoldsSlots());
    block->Release();
}

TEST(FrameColorAnalyzer, PlaneMeansInOrderYVU) {
    AnalyzerBag bag;
    bag.SetVideoFormat(64, 48);
    CFrameColorAnalyzer* color = Make<CFrameColorAnalyzer>(&bag);
    EXPECT_EQ(color->ProcessSample(nullptr, 0, 0, 0), VornCom::kEUnexpected);  // not begun
    ASSERT_EQ(color->Begin(), VornCom::kSOk);
    const std::vector<uint8_t> grey = Planes(64, 48, 128, 128, 128);
    std::vector<uint8_t> mixed = Planes(64, 48, 50, 100, 200);
    // One pixel up by one is the smallest possible change, so a mean that was rounded to whole
    // numbers would show.
    mixed[0] = 51;  // the Y sum moves by one
    EXPECT_EQ(color->ProcessSample(grey.data(), static_cast<int32_t>(grey.size()), 0, 1), VornCom::kSOk);
    EXPECT_EQ(color->ProcessSample(mixed.data(), static_cast<int32_t>(mixed.size()), 1, 2), VornCom::kSOk);
    // Exactly the Y plane is too short for the colour analyzer.
    EXPECT_EQ(color->ProcessSample(grey.data(), 64 * 48, 2, 3), VornCom::kEInvalidArg);
    // One byte short of the full 4608 is refused as well, so the check covers all three planes and
    // not just the first.
    EXPECT_EQ(color->ProcessSample(grey.data(), static_cast<int32_t>(grey.size()) - 1, 2, 3), VornCom::kEInvalidArg);
    color->End();
    EXPECT_EQ(color->ProcessSample(grey.data(), static_cast<int32_t>(grey.size()), 3, 4), VornCom::kEUnexpected);
    const std::vector<FrameColor> colors = bag.List<FrameColor>();
    // Only the two accepted samples have a record: the call before Begin, the two short samples
    // and the one after End added none.
    ASSERT_EQ(colors.size(), 2u);
    EXPECT_EQ(colors[0].y, 128.0f);
    EXPECT_EQ(colors[0].v, 128.0f);
    EXPECT_EQ(colors[0].u, 128.0f);
    // (50 * 3072 + 1) / 3072 is about 50.0003. The sum 153601 is exact in a float, so comparing
    // for equality is sound.
    EXPECT_EQ(colors[1].y, (50.0f * 3072 + 1) / 3072);
    EXPECT_EQ(colors[1].v, 100.0f);
    EXPECT_EQ(colors[1].u, 200.0f);
    color->Release();
}

// A white 8K picture sums to 8.5e9 in its Y plane: beyond 32 bits.
TEST(FrameColorAnalyzer, SumsOfAnEightKPictureDoNotWrap) {
    AnalyzerBag bag;
    // 7680 * 4320 = 33,177,600 pixels, and times 255 that is 8,460,288,000. The whole sample of
    // 49,766,400 bytes still fits the 32-bit size argument.
    bag.SetVideoFormat(7680, 4320);
    CFrameColorAnalyzer* color = Make<CFrameColorAnalyzer>(&bag);
    ASSERT_EQ(color->Begin(), VornCom::kSOk);
    const std::vector<uint8_t> white = Planes(7680, 4320, 255, 255, 255);
    EXPECT_EQ(color->ProcessSample(white.data(), static_cast<int32_t>(white.size()), 0, 1), VornCom::kSOk);
    const std::vector<FrameColor> colors = bag.List<FrameColor>();
    ASSERT_EQ(colors.size(), 1u);
    EXPECT_EQ(colors[0].y, 255.0f);
    EXPECT_EQ(colors[0].v, 255.0f);
    EXPECT_EQ(colors[0].u, 255.0f);
    color->Release();
}

TEST(VideoTimeAnalyzer, RecordsEveryRunningSample) {
    AnalyzerBag bag;
    // No video format is put into the bag, since this analyzer begins without one.
    CVideoTimeAnalyzer* times = Make<CVideoTimeAnalyzer>(&bag);
    const uint8_t byte = 0;
    EXPECT_EQ(times->ProcessSample(&byte, 1, 0, 1), VornCom::kEUnexpected);
    ASSERT_EQ(times->Begin(), VornCom::kSOk);
    EXPECT_EQ(times->ProcessSample(&byte, 1, 10, 20), VornCom::kSOk);
    // A sample that starts and stops at the same time is still recorded, not dropped as empty.
    EXPECT_EQ(times->ProcessSample(&byte, 1, 20, 20), VornCom::kSOk);
    EXPECT_EQ(times->End(), VornCom::kSOk);
    EXPECT_EQ(times->ProcessSample(&byte, 1, 30, 40), VornCom::kEUnexpected);
    const std::vector<VideoSampleTime> records = bag.List<VideoSampleTime>();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].start, 10);
    EXPECT_EQ(records[0].stop, 20);
    EXPECT_EQ(records[1].start, 20);
    times->Release();
}

// Gives each test a bag with a 160 x 120 format and a block analyzer that has already begun. The
// analyzer works with the bag, so TearDown releases it while the bag member is still alive.
class BlockVideo : public ::testing::Test {
protected:
    static constexpr int32_t kWidth = 160;
    static constexpr int32_t kHeight = 120;
    static constexpr int64_t kFrame = 400000;

    void SetUp() override {
        bag.SetVideoFormat(kWidth, kHeight, kFrame);
        // Created before the first assertion, because TearDown runs even when SetUp fails and
        // needs an object to release.
        block = Make<CBlockVideoAnalyzer>(&bag);
        TraceCapture quiet;
        ASSERT_EQ(block->Begin(), VornCom::kSOk);
    }
    void TearDown() override { block->Release(); }

    // Pushes `count` copies of `picture` from delivered picture `first` on.
    void Push(const YV12Picture& picture, int first, int count) {
        for (int i = first; i < first + count; ++i) {
            // Picture i covers the time from i * kFrame to (i + 1) * kFrame without gaps, so a
            // record's time leads back to its picture number. The product is 64-bit because kFrame
            // is.
            ASSERT_EQ(block->ProcessSample(picture.Luma(), picture.LumaSize(), i * kFrame, (i + 1) * kFrame),
                      VornCom::kSOk);
        }
    }

    // The picture carries both features that the continuity records compare: letterbox bars and a
    // logo in the top right corner.
    static YV12Picture Programme() {
        YV12Picture picture(kWidth, kHeight, 120);
        picture.Letterbox(12).Logo(Corner::TopRight, 24);
        return picture;
    }

    AnalyzerBag bag;
    CBlockVideoAnalyzer* block = nullptr;
};

TEST_F(BlockVideo, FirstRecordsAtPicture2304) {
    const YV12Picture programme = Programme();
    // 48 analysed pictures (0, 48, ..., 2256) fill the history: no records.
    Push(programme, 0, 2304);
    // One picture in 48 is analysed, and 2304 / 48 = 48 of them fill the history.
    EXPECT_EQ(block->StoredCount(), 48);
    EXPECT_EQ(bag.Count<BackwardVideoContinuity>(), 0);
    // Picture 2304 is the 49th analysed one.
    Push(programme, 2304, 1);
    const std::vector<BackwardVideoContinuity> backward = bag.List<BackwardVideoContinuity>();
    const std::vector<ForwardVideoContinuity> forward = bag.List<ForwardVideoContinuity>();
    ASSERT_EQ(backward.size(), 1u);
    ASSERT_EQ(forward.size(), 1u);
    // The backward record carries the time of the picture just analysed, the forward one that of
    // the oldest stored picture, here picture 0.
    EXPECT_EQ(backward[0].time, 2304 * kFrame);
    EXPECT_EQ(forward[0].time, 0);
    // The same logo and letterbox throughout.
    EXPECT_EQ(backward[0].logoMatch, 1.0);
    EXPECT_EQ(backward[0].boxSimilarity, 1.0);
    EXPECT_EQ(forward[0].logoMatch, 1.0);
    EXPECT_EQ(forward[0].boxSimilarity, 1.0);
    // The next records come 48 pictures later, the forward one for picture 48.
    Push(programme, 2305, 48);
    ASSERT_EQ(bag.Count<ForwardVideoContinuity>(), 2);
    EXPECT_EQ(bag.List<ForwardVideoContinuity>()[1].time, 48 * kFrame);
    EXPECT_EQ(bag.List<BackwardVideoContinuity>()[1].time, 2352 * kFrame);
}

TEST_F(BlockVideo, APictureWithoutTheLogoOrTheBars) {
    Push(Programme(), 0, 2304);
    // A flat picture without logo or bars, sent as the 49th analysed one, so it is the first to be
    // compared with a full history.
    const YV12Picture spot(kWidth, kHeight, 160);
    Push(spot, 2304, 1);
    const std::vector<BackwardVideoContinuity> backward = bag.List<BackwardVideoContinuity>();
    ASSERT_EQ(backward.size(), 1u);
    EXPECT_LT(backward[0].logoMatch, 0.1);
    EXPECT_LT(backward[0].boxSimilarity, 0.5);
    // The oldest stored picture still matches the history.
    EXPECT_EQ(bag.List<ForwardVideoContinuity>().at(0).logoMatch, 1.0);
}

TEST_F(BlockVideo, PicturesAfterEndAreRefusedAndRunsRestart) {
    const YV12Picture programme = Programme();
    // 100 is not a multiple of 48, so End comes in the middle of an interval, after pictures 0, 48
    // and 96 were analysed.
    Push(programme, 0, 100);
    EXPECT_EQ(block->End(), VornCom::kSOk);
    EXPECT_FALSE(block->HoldsSlots());
    EXPECT_EQ(block->ProcessSample(programme.Luma(), programme.LumaSize(), 0, 1), VornCom::kEUnexpected);
    EXPECT_EQ(block->End(), VornCom::kSOk);  // twice: nothing freed twice
    TraceCapture quiet;
    ASSERT_EQ(block->Begin(), VornCom::kSOk);
    ASSERT_EQ(block->Begin(), VornCom::kSOk);  // twice: the slots are replaced, not leaked
    EXPECT_EQ(block->StoredCount(), 0);
    Push(programme, 0, 49);
    // Pictures 0 and 48 of the new run are stored. Had the picture counter gone on from 100, the
    // 49 pictures would be 100 to 148 and only 144 would be stored, so both the history and the
    // interval must restart.
    EXPECT_EQ(block->StoredCount(), 2);
    EXPECT_EQ(bag.Count<BackwardVideoContinuity>(), 0);
}

}  // namespace
}  // namespace VornTest
