/*
 * Checks what a property bag derives from frame luminances and from logo and box matches:
 * continuity, slopes, a histogram and smoothed match lists. Each test appends source records,
 * calls Finish, and reads the derived lists back through small helpers. Expected numbers are
 * mostly exact, since the inputs were picked so that the arithmetic can be followed by hand. Other
 * cases feed infinities, NaN and the largest floats, and the last test shows that derived lists
 * are computed a single time, even after a reset.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "tests/support/Capture.h"
#include "tests/support/FakeSource.h"
#include "features/AvgLuminanceDistribution.h"
#include "features/NativeVideoInfo.h"
#include "features/SceneHistoryLength.h"
#include "features/SmoothedVideoContinuity.h"
#include "tests/support/AnalyzerBag.h"

namespace VornPropertyBag {
namespace {

using CFeatureBag = VornTest::QuarterSecondBag;
using VornTest::Text;

// Reads as many entries as the bag reports, so comparing the whole vector checks the length as
// well as the values. An undefined list gives an empty vector.
std::vector<float> Continuities(CFeatureBag& bag) {
    std::vector<float> values;
    for (int32_t i = 0; i < bag.GetValueCount(FrameContinuity::kTypeId); ++i) {
        values.push_back(bag.Value<FrameContinuity>(i).continuity);
    }
    return values;
}

std::vector<FrameDerivativesRecord> Derivatives(CFeatureBag& bag) {
    std::vector<FrameDerivativesRecord> values;
    for (int32_t i = 0; i < bag.GetValueCount(FrameDerivativesRecord::kTypeId); ++i) {
        values.push_back(bag.Record<FrameDerivativesRecord>(i));
    }
    return values;
}

TEST(VideoFeatures, ContinuityOfACut) {
    CFeatureBag bag;
    bag.AddLuminances({10, 10, 10, 10, 10, 200, 200, 200, 200, 200});
    EXPECT_EQ(bag.GetPropertyState(FrameContinuity::kTypeId), PropertyState::UNDEFINED) << "before the update";
    // The capture must exist before Finish, which writes the timing lines.
    VornTest::TraceCapture trace;
    bag.Finish();
    // Two computations report a time, and each takes one step of the quarter-second clock. The
    // derivatives leave no line.
    EXPECT_EQ(trace.Text(), "update frame continuity: 0.250 \ntime : 0.250 \n");
    EXPECT_EQ(bag.GetPropertyState(FrameContinuity::kTypeId), PropertyState::DEFAULT);
    // The whole jump, 200 - 10 = 190, belongs to the first frame after the cut at index 5; the
    // frames around it stay at 0.
    EXPECT_EQ(Continuities(bag), (std::vector<float>{0, 0, 0, 0, 0, 190, 0, 0, 0, 0}));
    EXPECT_EQ(bag.GetElementCount(FrameContinuity::kTypeId), 10);
}

TEST(VideoFeatures, SteadyCoursesAreContinuous) {
    const struct {
        const char* name;
        std::initializer_list<float> course;
        // The slope expected at each frame, the first and last included.
        float slope;
    } cases[] = {
        {"constant", {50, 50, 50, 50, 50, 50, 50, 50}, 0},
        {"ramp", {0, 3, 6, 9, 12, 15, 18, 21, 24}, 3},
        {"falling ramp", {90, 80, 70, 60, 50, 40, 30}, -10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CFeatureBag bag;
        bag.AddLuminances(c.course);
        bag.Finish();
        const std::vector<float> continuity = Continuities(bag);
        // A constant slope is no break, however steep: the falling ramp loses 10 per frame and
        // still gives 0 throughout.
        EXPECT_EQ(continuity, std::vector<float>(c.course.size(), 0.0f));
        const std::vector<FrameDerivativesRecord> derivatives = Derivatives(bag);
        ASSERT_EQ(derivatives.size(), c.course.size());
        for (size_t i = 0; i < derivatives.size(); ++i) {
            EXPECT_EQ(derivatives[i].first, c.slope) << i;
            EXPECT_EQ(derivatives[i].second, 0.0f) << i;
        }
    }
}

TEST(VideoFeatures, ShortCourses) {
    CFeatureBag one;
    one.AddLuminances({7});
    one.Finish();
    // A single luminance still gives two continuity values, while the derivatives below have one
    // entry per luminance.
    EXPECT_EQ(Continuities(one), (std::vector<float>{0, 0}));
    const std::vector<FrameDerivativesRecord> single = Derivatives(one);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0].first, 7.0f) << "y(-1) counts as 0";
    EXPECT_EQ(single[0].second, 0.0f);

    CFeatureBag two;
    two.AddLuminances({7, 10});
    two.Finish();
    EXPECT_EQ(Continuities(two), (std::vector<float>{0, 0}));
    const std::vector<FrameDerivativesRecord> pair = Derivatives(two);
    ASSERT_EQ(pair.size(), 2u);
    // With two frames each has just one neighbour, so both get the same difference, 10 - 7 = 3.
    EXPECT_EQ(pair[0].first, 3.0f);
    EXPECT_EQ(pair[1].first, 3.0f);

    CFeatureBag none;
    // Finishing without sources leaves the derived lists undefined; they do not become empty
    // computed lists.
    none.Finish();
    EXPECT_EQ(none.GetPropertyState(FrameContinuity::kTypeId), PropertyState::UNDEFINED);
    EXPECT_EQ(none.GetPropertyState(FrameDerivativesRecord::kTypeId), PropertyState::UNDEFINED);
    EXPECT_EQ(none.GetPropertyState(LuminanceDistribution::kTypeId), PropertyState::UNDEFINED);
}

// The smallest of the three candidate slopes, and the second difference.
TEST(VideoFeatures, DerivativesPickTheSmallestSlope) {
    CFeatureBag bag;
    bag.AddLuminances({0, 10, 14, 30});
    bag.Finish();
    const std::vector<FrameDerivativesRecord> d = Derivatives(bag);
    ASSERT_EQ(d.size(), 4u);
    // The ends have one neighbour each and use that difference: 10 - 0 here and 30 - 14 = 16 at
    // the last frame. Their second difference is 0.
    EXPECT_EQ(d[0].first, 10.0f);
    EXPECT_EQ(d[0].second, 0.0f);
    // The candidates are the step forward 14 - 10, the step back 10 - 0 and the central slope (14
    // - 0) / 2.
    EXPECT_EQ(d[1].first, 4.0f);     // of 4, 10 and 7
    EXPECT_EQ(d[1].second, 6.0f);    // 2 * 10 - 0 - 14
    EXPECT_EQ(d[2].first, 4.0f);     // of 16, 4 and 10
    EXPECT_EQ(d[2].second, -12.0f);  // 2 * 14 - 10 - 30
    EXPECT_EQ(d[3].first, 16.0f);
    EXPECT_EQ(d[3].second, 0.0f);
    EXPECT_EQ(Text(bag.GetPropertyValueText(FrameDerivativesRecord::kTypeId)), "10.000 0.000");
}

// Sums of luminances from a state file may leave the float range: they
// become infinite, never an undefined conversion.
TEST(VideoFeatures, ExtremeLuminancesSaturate) {
    const float inf = std::numeric_limits<float>::infinity();
    CFeatureBag alternating;
    alternating.AddLuminances({FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX});
    alternating.Finish();
    const std::vector<FrameDerivativesRecord> d = Derivatives(alternating);
    ASSERT_EQ(d.size(), 6u);
    // -FLT_MAX - FLT_MAX lies beyond the float range and becomes minus infinity.
    EXPECT_EQ(d[0].first, -inf);
    // The steps to the two neighbours are infinite with opposite signs, and the central slope is
    // 0. Picking 0 over minus infinity shows that the smallest slope is meant by magnitude.
    EXPECT_EQ(d[1].first, 0.0f) << "the central difference";
    // 2 * -FLT_MAX - FLT_MAX - FLT_MAX is four times the largest float, downwards.
    EXPECT_EQ(d[1].second, -inf);
    EXPECT_EQ(d[2].second, inf);
    EXPECT_EQ(d[5].first, -inf);

    CFeatureBag cut;
    cut.AddLuminances({-FLT_MAX, -FLT_MAX, -FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX});
    cut.Finish();
    // The jump of twice FLT_MAX overflows at the cut only; the neighbouring frames must give 0,
    // not NaN from subtracting infinities.
    EXPECT_EQ(Continuities(cut), (std::vector<float>{0, 0, 0, inf, 0, 0}));
}

TEST(VideoFeatures, LuminanceHistogram) {
    CFeatureBag bag;
    bag.AddLuminances({0.0f, 127.5f, 255.0f});
    VornTest::TraceCapture trace;
    bag.Finish();
    EXPECT_EQ(trace.Text(), "update frame continuity: 0.250 \ntime : 0.250 \n");
    ASSERT_EQ(bag.GetValueCount(LuminanceDistribution::kTypeId), 100);
    for (int32_t k = 0; k < 100; ++k) {
        const LuminanceDistribution bin = bag.Record<LuminanceDistribution>(k);
        // Bins are 2.55 wide. The bounds are compared exactly, so the order matters: multiply by
        // 255 first, then divide by 100.
        EXPECT_EQ(bin.lower, static_cast<float>(k) * 255.0f / 100.0f);
        EXPECT_EQ(bin.upper, static_cast<float>(k + 1) * 255.0f / 100.0f);
        // 127.5 / 2.55 = 50 gives bin 50. 255 would give 100, one past the end, and is put into
        // bin 99.
        const bool filled = k == 0 || k == 50 || k == 99;
        EXPECT_EQ(bin.fraction, filled ? 1.0f / 3.0f : 0.0f) << k;
    }
    EXPECT_EQ(Text(bag.GetPropertyValueText(LuminanceDistribution::kTypeId)), "0.000 2.550 0.333");
}

// Mean luminances outside 0 .. 255 (possible from a state file) fall into
// the first or the last bin and never outside the 100 counters.
TEST(VideoFeatures, HistogramBinIsLimitedAtBothEnds) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float luminance;
        int32_t bin;
    } cases[] = {{std::nanf(""), 0}, {-std::nanf(""), 0}, {-inf, 0},    {-1e30f, 0},  {-0.1f, 0},  {2.549f, 0},
                 {2.56f, 1},         {254.9f, 99},        {255.0f, 99}, {256.0f, 99}, {1e30f, 99}, {inf, 99}};
    // Converting NaN or a float beyond the integer's range to an integer is undefined in C++, so
    // Bin has to deal with these inputs before it converts. Near the inner edges, 2.549 / 2.55
    // stays below 1 and 2.56 / 2.55 lies just above it.
    for (const auto& c : cases) EXPECT_EQ(CAvgLuminanceDistribution::Bin(c.luminance), c.bin) << c.luminance;

    CFeatureBag bag;
    bag.AddLuminances({std::nanf(""), -inf, -5.0f, inf, 1e30f, 300.0f});
    bag.Finish();
    // NaN, minus infinity and -5 fall into bin 0 and the other three into bin 99, so each holds 3
    // / 6. NaN counts in the total too.
    EXPECT_EQ(bag.Record<LuminanceDistribution>(0).fraction, 0.5f);
    EXPECT_EQ(bag.Record<LuminanceDistribution>(99).fraction, 0.5f);
    EXPECT_EQ(bag.Record<LuminanceDistribution>(50).fraction, 0.0f);
}

// Appends one record per match. The boxes must be at least as many as the matches, because their
// iterator moves on without an end check.
template <class Record>
void AddMatches(CFeatureBag& bag, std::initializer_list<double> matches, std::initializer_list<double> boxes) {
    auto box = boxes.begin();
    int64_t time = 0;
    for (double match : matches) {
        CPropertyData<Record> record;
        // Records lie 1.92 seconds apart, and the first is at 1.92, not at 0.
        record.value.time = time += 19200000;
        record.value.logoMatch = match;
        record.value.boxSimilarity = *box++;
        bag.AddListValue(&record);
    }
}

// Keeps only the common fields of each record, so both directions can be compared as one type.
template <class Record>
std::vector<VideoContinuityFields> Smoothed(CFeatureBag& bag) {
    std::vector<VideoContinuityFields> values;
    for (int32_t i = 0; i < bag.GetValueCount(Record::kTypeId); ++i) values.push_back(bag.Value<Record>(i));
    return values;
}

TEST(VideoFeatures, SmoothingOneTwoOne) {
    CFeatureBag bag;
    AddMatches<BackwardVideoContinuity>(bag, {0, 1, 0, 1}, {1, 0, 1, 0});
    AddMatches<ForwardVideoContinuity>(bag, {0.5, 0.5}, {0.25, 0.75});
    bag.Finish();

    const std::vector<VideoContinuityFields> backward = Smoothed<SmoothedBackwardVideoContinuity>(bag);
    ASSERT_EQ(backward.size(), 4u);
    // The weights are 1, 2, 1 over 4: index 1 gives (0 + 2 * 1 + 0) / 4 = 0.5 and index 2 gives (1
    // + 2 * 0 + 1) / 4 = 0.5. The first and last records have one neighbour and are copied.
    const double matches[] = {0, 0.5, 0.5, 1};
    const double boxes[] = {1, 0.5, 0.5, 0};
    for (size_t i = 0; i < 4; ++i) {
        // Smoothing leaves the times as they were.
        EXPECT_EQ(backward[i].time, static_cast<int64_t>(i + 1) * 19200000) << i;
        EXPECT_EQ(backward[i].logoMatch, matches[i]) << i;
        EXPECT_EQ(backward[i].boxSimilarity, boxes[i]) << i;
    }
    EXPECT_EQ(Text(bag.GetPropertyValueText(SmoothedBackwardVideoContinuity::kTypeId)), "1.920 0.000 1.000");

    // Two records are copied as they are.
    const std::vector<VideoContinuityFields> forward = Smoothed<SmoothedForwardVideoContinuity>(bag);
    ASSERT_EQ(forward.size(), 2u);
    EXPECT_EQ(forward[0].boxSimilarity, 0.25);
    EXPECT_EQ(forward[1].boxSimilarity, 0.75);
}

TEST(VideoFeatures, SmoothingEdgeCases) {
    CFeatureBag one;
    AddMatches<BackwardVideoContinuity>(one, {0.3}, {0.6});
    one.Finish();
    const std::vector<VideoContinuityFields> copies = Smoothed<SmoothedBackwardVideoContinuity>(one);
    // One record gives two entries, both copies with the same time.
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[1].time, copies[0].time);
    EXPECT_EQ(copies[1].logoMatch, 0.3);
    // The forward list got no source records, and the backward ones do not stand in for them.
    EXPECT_EQ(one.GetPropertyState(SmoothedForwardVideoContinuity::kTypeId), PropertyState::UNDEFINED);

    // Values near the double range cannot overflow the weighted sum.
    const double inf = std::numeric_limits<double>::infinity();
    CFeatureBag huge;
    // Adding DBL_MAX + 2 * DBL_MAX + DBL_MAX before dividing by 4 would give infinity, although
    // the mean itself is DBL_MAX. At index 2 the lone 1 disappears, leaving three quarters of
    // DBL_MAX.
    AddMatches<BackwardVideoContinuity>(huge, {DBL_MAX, DBL_MAX, DBL_MAX, 1}, {-DBL_MAX, inf, 0, 0});
    huge.Finish();
    const std::vector<VideoContinuityFields> smoothed = Smoothed<SmoothedBackwardVideoContinuity>(huge);
    ASSERT_EQ(smoothed.size(), 4u);
    EXPECT_DOUBLE_EQ(smoothed[1].logoMatch, DBL_MAX);
    EXPECT_DOUBLE_EQ(smoothed[2].logoMatch, DBL_MAX * 0.75);
    EXPECT_EQ(smoothed[1].boxSimilarity, inf) << "an infinite input stays infinite";
    // (1 + 2 * 2 + 4) / 4 = 2.25; the middle argument carries the double weight.
    EXPECT_EQ(SmoothOneTwoOne(1.0, 2.0, 4.0), 2.25);
}

TEST(VideoFeatures, SceneHistoryAndNativeFormat) {
    CFeatureBag bag;
    EXPECT_EQ(bag.GetPropertyState(SceneHistoryLength::kTypeId), PropertyState::DEFAULT) << "computes when added";
    EXPECT_EQ(bag.Value<SceneHistoryLength>(0).count, 4);
    EXPECT_EQ(Text(bag.GetPropertyValueText(SceneHistoryLength::kTypeId)), "4 ");

    EXPECT_EQ(bag.GetPropertyState(NativeVideoInfo::kTypeId), PropertyState::UNDEFINED);
    CPropertyData<NativeVideoInfo> format;
    format.value.bmiHeader.width = 720;
    format.value.bmiHeader.height = 576;
    format.value.avgTimePerFrame = 400000;
    format.value.pictAspectRatioX = 4;
    format.value.pictAspectRatioY = 3;
    ASSERT_TRUE(bag.SetValue(&format));
    // A full update keeps the format that was set from outside; called directly below, Compute on
    // this property fails.
    ASSERT_TRUE(bag.Update(true));
    EXPECT_EQ(bag.GetPropertyState(NativeVideoInfo::kTypeId), PropertyState::SET);
    EXPECT_EQ(Text(bag.GetPropertyValueText(NativeVideoInfo::kTypeId)), "720 x 576 @ 25.00, 4 : 3 ");
    EXPECT_EQ(bag.Value<NativeVideoInfo>(0).bmiHeader.width, 720);

    CNativeVideoInfo property;
    EXPECT_FALSE(property.Compute(&bag));
    EXPECT_FALSE(property.Compute(nullptr));
    CSceneHistoryLength history;
    // The length needs no source values, but Compute still refuses a null bag.
    EXPECT_FALSE(history.Compute(nullptr));
}

TEST(VideoFeatures, DerivedListsComputeOnce) {
    CFeatureBag bag;
    bag.AddLuminances({10, 10, 10, 10, 10, 200, 200, 200, 200, 200});
    AddMatches<ForwardVideoContinuity>(bag, {0, 1, 0}, {0, 0, 0});
    bag.Finish();
    const GUID derived[] = {FrameContinuity::kTypeId, LuminanceDistribution::kTypeId, FrameDerivativesRecord::kTypeId,
                            SmoothedForwardVideoContinuity::kTypeId};
    int32_t counts[4];
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(bag.GetPropertyState(derived[i]), PropertyState::DEFAULT) << i;
        // The counts are 10, 100, 10 and 3; two more luminances would change the first and third
        // if they were computed again.
        counts[i] = bag.GetValueCount(derived[i]);
    }

    // Only the source list is reset, so the derived lists keep their values and their computed
    // state.
    bag.ResetProperty(FrameColor::kTypeId);
    bag.AddLuminances({1, 2});
    {
        VornTest::TraceCapture trace;
        bag.Finish();
        // An empty trace shows that the timed computations did not run, which equal counts alone
        // would not prove for the histogram with its 100 bins.
        EXPECT_EQ(trace.Text(), "") << "nothing is timed again";
    }
    for (int i = 0; i < 4; ++i) EXPECT_EQ(bag.GetValueCount(derived[i]), counts[i]) << i;

    bag.ResetAll();
    bag.AddLuminances({1, 2, 3});
    AddMatches<ForwardVideoContinuity>(bag, {0, 1, 0}, {0, 0, 0});
    bag.Finish();
    for (int i = 0; i < 4; ++i) {
        // After ResetAll the lists are empty and stay so, even with new sources and another
        // Finish. A bag is therefore good for one computation of each of them.
        EXPECT_EQ(bag.GetPropertyState(derived[i]), PropertyState::UNDEFINED) << i;
        EXPECT_EQ(bag.GetValueCount(derived[i]), 0) << i;
    }
    // The scene history length is the exception: it has its value again after the reset.
    EXPECT_EQ(bag.GetPropertyState(SceneHistoryLength::kTypeId), PropertyState::DEFAULT);
}

}  // namespace
}  // namespace VornPropertyBag
