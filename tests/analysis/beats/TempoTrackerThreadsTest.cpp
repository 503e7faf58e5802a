/*
 * Runs one tempo analysis with a single thread as the reference, then repeats it on the same
 * features with 2, 3 and 7 threads and compares tempo segments and beats field by field. The
 * comparison is exact, so splitting the work may not change even the last bit of a floating-point
 * value.
 */
#include "analysis/beats/TempoTracker.h"

#include <gtest/gtest.h>

#include "Signals.h"

namespace vorn::analysis::beats {
namespace {

// The tempo windows split among threads give the very results of one thread:
// a steady passage, a pause, a ramp, over enough windows for several threads.
TEST(TempoTrackerThreadsTest, GivesTheSameResultsOnAnyNumberOfThreads) {
    std::vector<double> clicks = test::ClickTimes(1.0, 60.0, 96.0, 96.0);
    const std::vector<double> ramp = test::ClickTimes(70.0, 150.0, 128.0, 150.0);
    clicks.insert(clicks.end(), ramp.begin(), ramp.end());
    const test::Pcm pcm = test::Clicks(clicks, 152.0, 22050, 1);
    const BeatOptions options;
    const OnsetFeatures features = test::Feed(pcm, options);
    // Features are computed once and shared, so a difference can come from the thread count alone.
    const BeatResult one = TempoTracker(options, 1).Track(features);
    // These two checks keep the loops below from passing on an almost empty reference.
    ASSERT_GE(one.tempo.size(), 2u);
    ASSERT_GT(one.beats.size(), clicks.size() / 2);
    for (unsigned threads : {2u, 3u, 7u}) {
        const BeatResult many = TempoTracker(options, threads).Track(features);
        // The sizes must match before the loop, which indexes both lists by the reference's
        // length.
        ASSERT_EQ(many.tempo.size(), one.tempo.size()) << threads;
        for (size_t i = 0; i < one.tempo.size(); ++i) {
            EXPECT_EQ(many.tempo[i].start, one.tempo[i].start) << threads;
            EXPECT_EQ(many.tempo[i].end, one.tempo[i].end) << threads;
            EXPECT_EQ(many.tempo[i].bpmStart, one.tempo[i].bpmStart) << threads;
            EXPECT_EQ(many.tempo[i].bpmEnd, one.tempo[i].bpmEnd) << threads;
            EXPECT_EQ(many.tempo[i].confidence, one.tempo[i].confidence) << threads;
        }
        ASSERT_EQ(many.beats.size(), one.beats.size()) << threads;
        for (size_t i = 0; i < one.beats.size(); ++i) {
            EXPECT_EQ(many.beats[i].time, one.beats[i].time) << threads;
            EXPECT_EQ(many.beats[i].strength, one.beats[i].strength) << threads;
            EXPECT_EQ(many.beats[i].confidence, one.beats[i].confidence) << threads;
        }
    }
}

}  // namespace
}  // namespace vorn::analysis::beats
