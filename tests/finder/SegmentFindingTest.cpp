/*
 * Checks how lists of raw audio and video records are turned into content segments, and how the
 * error that marks a video cut is computed. The builders make an input list from cut times or
 * picture means; Find and FindVideo run the search into a fresh list, expect success and hand back
 * plain vectors, so the tests can compare bounds and values directly. Times are in 100 ns units,
 * 10,000,000 to the second. The lists are reference-counted by hand: a test releases the ones it
 * builds after the last search that reads them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/AllocationFailure.h"
#include "finder/ContinuityPredictionError.h"
#include "tests/support/FakeSource.h"
#include "tests/support/FinderTestSupport.h"
#include "finder/SegmentFinding.h"

namespace VornTest {
namespace {

// Raw records at the given seconds, all scored as cuts.
CVornList* CutsAt(const std::vector<double>& seconds) {
    // The first time only opens the first segment, so n times more than a second apart give n - 1
    // segments. Seconds are rounded rather than truncated, because a product such as 89.9 *
    // 10,000,000 may land just below the whole number; RatesBySegmentDuration rounds its expected
    // end the same way.
    std::vector<RawAudioRecord> records;
    for (double s : seconds) records.push_back(AudioRecord(static_cast<int64_t>(std::llround(s * kSecond)), 0.0, 0.0));
    return MakeList(records);
}

std::vector<ContentSegment> Find(CVornList* raw, int32_t mode, double threshold, int32_t framework) {
    CVornList* output = new CVornList(sizeof(ContentSegment));
    EXPECT_EQ(Describe(FindAudioSegments(raw, output, mode, threshold, framework)), "ok");
    // The segments are copied out before this function gives up its reference to the list that
    // stores them.
    auto segments = ReadAll<ContentSegment>(*output);
    output->Release();
    return segments;
}

std::vector<float> Values(const std::vector<ContentSegment>& segments) {
    std::vector<float> values;
    for (const auto& s : segments) values.push_back(s.value);
    return values;
}

TEST(FindAudioSegments, RefusesBadLists) {
    CVornList* raw = CutsAt({0, 10});
    CVornList* output = new CVornList(sizeof(ContentSegment));
    // One byte larger than a video record. The list is refused both as input and as output, so a
    // list is judged by its item size.
    CVornList* wrong = new CVornList(sizeof(RawVideoRecord) + 1);
    CVornList* single = CutsAt({0});
    const std::string prefix = "1 CVornContentFinder::FindAudioSegments: ";
    EXPECT_EQ(Describe(FindAudioSegments(nullptr, output, 0, 0.5, 2)), prefix + "Null pointer argument");
    EXPECT_EQ(Describe(FindAudioSegments(raw, nullptr, 0, 0.5, 2)), prefix + "Null pointer argument");
    EXPECT_EQ(Describe(FindAudioSegments(wrong, output, 0, 0.5, 2)), prefix + "invalid lists");
    EXPECT_EQ(Describe(FindAudioSegments(raw, wrong, 0, 0.5, 2)), prefix + "invalid lists");
    // A segment needs two times, so a list with one record is refused although its type is right.
    EXPECT_EQ(Describe(FindAudioSegments(single, output, 0, 0.5, 2)), prefix + "invalid audio gap list");
    EXPECT_EQ(output->GetCount(), 0);
    for (CVornList* list : {raw, output, wrong, single}) list->Release();
}

TEST(FindAudioSegments, WorkingListThatCannotBeMadeIsReported) {
    CVornList* raw = CutsAt({0, 10});
    CVornList* output = new CVornList(sizeof(ContentSegment));
    {
        // The refusal is aimed at allocations of a CVornList's size, so raw and output must exist
        // before it begins. The count of one below shows that the search asked for its working
        // list once and then gave up.
        ScopedNothrowFailure failure(sizeof(CVornList));
        EXPECT_EQ(Describe(FindAudioSegments(raw, output, 2, 0.5, 2)),
                  "6 CVornConentFinder::FindAudioSegments: cannot create audio segment list");
        EXPECT_EQ(failure.Refused(), 1);
    }
    EXPECT_EQ(output->GetCount(), 0);
    raw->Release();
    output->Release();
}

TEST(FindAudioSegments, RatesBySegmentDuration) {
    // With framework 2 the table pins 0.25 below 90 s, 0.5 from 90 to 125 s inclusive, 1.0 above
    // that, 0.5 again from 480 s and 0.25 from 600 s. Framework 1 has the same lower limits, but
    // its 600 s and 3600 s segments keep 1.0.
    const struct {
        double seconds;
        int32_t framework;
        float rating;
    } cases[] = {
        {89.9, 2, 0.25f}, {90.0, 2, 0.5f},   {125.0, 2, 0.5f},  {125.1, 2, 1.0f}, {479.9, 2, 1.0f},
        {480.0, 2, 0.5f}, {599.0, 2, 0.5f},  {600.0, 2, 0.25f}, {3600, 2, 0.25f}, {89.9, 1, 0.25f},
        {90.0, 1, 0.5f},  {125.0, 1, 0.5f},  {125.1, 1, 1.0f},  {600.0, 1, 1.0f}, {3600, 1, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seconds << " s, framework " << c.framework);
        CVornList* raw = CutsAt({0, c.seconds});
        const auto segments = Find(raw, 0, 0.5, c.framework);
        ASSERT_EQ(segments.size(), 1u);
        EXPECT_EQ(segments[0].start, 0);
        EXPECT_EQ(segments[0].end, static_cast<int64_t>(std::llround(c.seconds * kSecond)));
        // Exact comparison works because 0.25, 0.5 and 1.0 have exact binary forms.
        EXPECT_EQ(segments[0].value, c.rating);
        raw->Release();
    }
}

TEST(FindAudioSegments, SmoothsThenMergesShortRatings) {
    // Durations 200, 30, 100, 100, 200 s rate 1.0, 0.25, 0.5, 0.5, 1.0.
    CVornList* raw = CutsAt({0, 200, 230, 330, 430, 630});
    EXPECT_EQ(Values(Find(raw, 0, 0.5, 2)), (std::vector<float>{1.0f, 0.25f, 0.5f, 0.5f, 1.0f}));
    // In mode 1 a 0.5 that follows a 0.25 drops to 0.25, and the lowered segment then acts on the
    // next one. Both 100 s segments fall this way, and the 1.0 ends the chain.
    EXPECT_EQ(Values(Find(raw, 1, 0.5, 2)), (std::vector<float>{1.0f, 0.25f, 0.25f, 0.25f, 1.0f}));
    // Mode 2 smooths in the same way and then joins the neighbours rated 0.25: 30 + 100 + 100 s
    // become one segment from 200 s to 430 s.
    const auto merged = Find(raw, 2, 0.5, 2);
    EXPECT_EQ(Values(merged), (std::vector<float>{1.0f, 0.25f, 1.0f}));
    ASSERT_EQ(merged.size(), 3u);
    EXPECT_EQ(merged[1].start, 200 * kSecond);
    EXPECT_EQ(merged[1].end, 430 * kSecond);
    raw->Release();
}

TEST(FindAudioSegments, ShortRatingSpreadsBackIntoOneHalf) {
    // 100, 100, 30, 200 s: 0.5, 0.5, 0.25, 1.0; only the 0.5 just before the 0.25 follows it.
    CVornList* raw = CutsAt({0, 100, 200, 230, 430});
    // The first 0.5 stays: going backwards the lowering does not chain as it does going forwards.
    EXPECT_EQ(Values(Find(raw, 1, 0.5, 2)), (std::vector<float>{0.5f, 0.25f, 0.25f, 1.0f}));
    raw->Release();
}

TEST(FindAudioSegments, AudioVideoFrameworkMergesLongNeighboursToo) {
    CVornList* raw = CutsAt({0, 200, 400, 430});
    // The plain ratings are 1.0, 1.0 and 0.25. Framework 1 joins the two 1.0 segments, while
    // framework 2 keeps them apart.
    const auto merged = Find(raw, 2, 0.5, 1);
    EXPECT_EQ(Values(merged), (std::vector<float>{1.0f, 0.25f}));
    EXPECT_EQ(Values(Find(raw, 2, 0.5, 2)), (std::vector<float>{1.0f, 1.0f, 0.25f}));
    raw->Release();
}

TEST(FindAudioSegments, CutsNeedALowScoreAndMoreThanASecond) {
    // The distance is measured from the last accepted cut, not from the record before: 12,000,000
    // is only 0.2 s after its neighbour but 1.2 s after the start. The accepted cuts, 12,000,000
    // and 40,000,000, close the two expected segments.
    std::vector<RawAudioRecord> records = {
        AudioRecord(0, 0, 0.0),
        AudioRecord(5000000, 0, 0.0),      // 0.5 s: too close, and does not move the previous cut
        AudioRecord(10000000, 0, 0.0),     // exactly 1 s: not more than a second
        AudioRecord(12000000, 0, 0.0),     // 1.2 s: a cut
        AudioRecord(30000000, 0, 0.51),    // above the threshold
        AudioRecord(40000000, 0, 0.5),     // at the threshold: a cut
        AudioRecord(30000000, 0, 0.0),     // earlier than the previous cut: never a cut
    };
    CVornList* raw = MakeList(records);
    const auto segments = Find(raw, 0, 0.5, 2);
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[0].start, 0);
    EXPECT_EQ(segments[0].end, 12000000);
    EXPECT_EQ(segments[1].start, 12000000);
    EXPECT_EQ(segments[1].end, 40000000);
    raw->Release();
}

TEST(FindAudioSegments, NoCutGivesNoSegmentInAnyMode) {
    CVornList* raw = MakeList(std::vector<RawAudioRecord>{AudioRecord(0, 0, 0), AudioRecord(kSecond / 2, 0, 0)});
    // Modes 1 and 2 must also cope with having no segment to smooth or merge.
    for (int32_t mode : {0, 1, 2}) EXPECT_TRUE(Find(raw, mode, 0.5, 2).empty());
    raw->Release();
}

// Pictures at 25 per second; the listed pictures carry a large continuity error.
CVornList* Pictures(const std::vector<double>& means, const std::vector<int>& cuts) {
    std::vector<RawVideoRecord> records;
    for (size_t i = 0; i < means.size(); ++i) {
        // The listed pictures get 100.0 and the others 0.0, on either side of the 2.5 the tests
        // pass as threshold, so no unlisted picture can become a cut.
        RawVideoRecord r{static_cast<int64_t>(i) * 400000, means[i], 0.0};
        for (int c : cuts) {
            if (c == static_cast<int>(i)) r.continuityError = 100.0;
        }
        records.push_back(r);
    }
    return MakeList(records);
}

std::vector<ContentSegment> FindVideo(CVornList* raw, int32_t mode, double threshold) {
    CVornList* output = new CVornList(sizeof(ContentSegment));
    EXPECT_EQ(Describe(FindVideoSegments(raw, output, mode, threshold)), "ok");
    auto segments = ReadAll<ContentSegment>(*output);
    output->Release();
    return segments;
}

TEST(FindVideoSegments, RefusesBadLists) {
    CVornList* raw = Pictures({1, 2}, {});
    CVornList* output = new CVornList(sizeof(ContentSegment));
    CVornList* audio = new CVornList(sizeof(RawAudioRecord));
    CVornList* single = Pictures({1}, {});
    const std::string prefix = "1 CVornContentFinder::FindVideoSegments: ";
    EXPECT_EQ(Describe(FindVideoSegments(nullptr, output, 0, 2.5)), prefix + "Null pointer argument");
    EXPECT_EQ(Describe(FindVideoSegments(audio, output, 0, 2.5)), prefix + "invalid lists");
    EXPECT_EQ(Describe(FindVideoSegments(raw, audio, 0, 2.5)), prefix + "invalid lists");
    EXPECT_EQ(Describe(FindVideoSegments(single, output, 0, 2.5)), prefix + "invalid frame list");
    for (CVornList* list : {raw, output, audio, single}) list->Release();
}

TEST(FindVideoSegments, AReturningSceneGetsItsGroupAgain) {
    std::vector<double> means;
    // Ten pictures last 0.4 s, enough distance for each of the three cuts. The third stretch has
    // the level of the first, 50, and so gets group 0 again, while 150 opens group 1.
    for (double level : {50.0, 150.0, 50.0, 90.0}) means.insert(means.end(), 10, level);
    CVornList* raw = Pictures(means, {10, 20, 30});

    const auto grouped = FindVideo(raw, 1, 2.5);
    ASSERT_EQ(grouped.size(), 3u);  // the stretch after the last cut gives no segment
    EXPECT_EQ(Values(grouped), (std::vector<float>{0.0f, 1.0f, 0.0f}));
    EXPECT_EQ(grouped[0].start, 0);
    EXPECT_EQ(grouped[0].end, 10 * 400000);
    EXPECT_EQ(grouped[2].start, 20 * 400000);
    EXPECT_EQ(grouped[2].end, 30 * 400000);

    // Mode 0 finds the same number of segments but does no grouping, so the values stay 0.
    EXPECT_EQ(Values(FindVideo(raw, 0, 2.5)), (std::vector<float>{0.0f, 0.0f, 0.0f}));
    raw->Release();
}

TEST(FindVideoSegments, OneCutGivesOneSegmentAndCutsNeedATenthOfASecond) {
    // All means are equal, so the cut comes from the continuity error alone. Picture 8 lies 0.32 s
    // after the start.
    CVornList* raw = Pictures(std::vector<double>(20, 10.0), {1, 8});  // 1 is only 0.04 s in
    const auto segments = FindVideo(raw, 1, 2.5);
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0].start, 0);
    EXPECT_EQ(segments[0].end, 8 * 400000);
    raw->Release();
}

TEST(ContinuityPredictionError, BreaksOnlyWhereBothSidesDisagree) {
    // The arguments are six consecutive means, and the break is judged between the third and the
    // fourth: here 200 - 10 = 190.
    EXPECT_EQ(ContinuityPredictionError(10, 10, 10, 200, 200, 200), 190.0);
    EXPECT_EQ(ContinuityPredictionError(10, 20, 30, 40, 50, 60), 0.0);  // a ramp is extrapolated exactly
    EXPECT_EQ(ContinuityPredictionError(60, 50, 40, 30, 20, 10), 0.0);
    EXPECT_EQ(ContinuityPredictionError(10, 10, 10, 10, 200, 200), 0.0);  // |d - c| holds
    EXPECT_EQ(ContinuityPredictionError(10, 10, 10, 20, 20, 20), 10.0);
}

}  // namespace
}  // namespace VornTest
