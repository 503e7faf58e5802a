/*
 * Runs synthetic click tracks through the onset feed and the TempoTracker and compares the
 * reported tempo and beats with the times the clicks were made from. TempoAt reads the tempo curve
 * at chosen moments, and MatchedShare gives the share of true beats that were found. The cases
 * cover steady, changing and syncopated rhythm, signals without a beat, silent passages and the
 * choice of tempo octave.
 */
#include "analysis/beats/TempoTracker.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "Signals.h"

namespace vorn::analysis::beats {
namespace {

using test::ClickTimes;
using test::Clicks;
using test::MatchedShare;
using test::Track;
using test::TempoAt;

// Seconds a reported beat may lie from the true one, on either side.
constexpr double kTolerance = 0.07;

TEST(TempoTrackerTest, RefusesWrongOptions) {
    BeatOptions narrow;
    // 90 to 120 is a factor of 1.33, less than the octave a tempo range has to span.
    narrow.tempoMinBpm = 90.0;
    narrow.tempoMaxBpm = 120.0;
    EXPECT_THROW(TempoTracker{narrow}, std::invalid_argument);
    BeatOptions tightness;
    tightness.tightness = 0.0;
    EXPECT_THROW(TempoTracker{tightness}, std::invalid_argument);
    BeatOptions share;
    share.edgeOnsetShare = 1.5;
    EXPECT_THROW(TempoTracker{share}, std::invalid_argument);
}

TEST(TempoTrackerTest, FollowsClickTracksAtSeveralTempi) {
    for (double bpm : {62.0, 97.0, 120.0, 151.0, 190.0}) {
        const std::vector<double> clicks = ClickTimes(1.0, 29.0, bpm, bpm);
        const BeatResult result = Track(Clicks(clicks, 30.0));
        ASSERT_FALSE(result.tempo.empty()) << bpm;
        // The tempo is read from 4 s to 25 s, away from the first and last clicks at about 1 s and
        // 29 s.
        for (double t = 4.0; t < 26.0; t += 1.0) EXPECT_NEAR(TempoAt(result, t), bpm, 0.02 * bpm) << bpm << " at " << t;
        EXPECT_GE(MatchedShare(clicks, result.beats, kTolerance), 0.95) << bpm;
        // MatchedShare does not count surplus beats, so this limit catches a tracker that reports
        // double time: 120 bpm makes 56 clicks and allows 57 beats.
        EXPECT_LE(result.beats.size(), clicks.size() + 1) << bpm;
        for (const BeatEvent& beat : result.beats) {
            EXPECT_GE(beat.confidence, 0.0);
            EXPECT_LE(beat.confidence, 1.0);
        }
    }
}

TEST(TempoTrackerTest, FollowsAChangeAndARampOfTempo) {
    std::vector<double> clicks = ClickTimes(0.5, 25.0, 100.0, 100.0);
    // The faster part begins one beat of 140 bpm after the last slow click, about 24.5 + 0.43 s,
    // so the change leaves no gap or doubled click.
    const std::vector<double> faster = ClickTimes(clicks.back() + 60.0 / 140.0, 50.0, 140.0, 140.0);
    clicks.insert(clicks.end(), faster.begin(), faster.end());
    const BeatResult change = Track(Clicks(clicks, 50.0));
    for (double t : {3.0, 10.0, 20.0}) EXPECT_NEAR(TempoAt(change, t), 100.0, 2.0) << t;
    for (double t : {30.0, 40.0, 47.0}) EXPECT_NEAR(TempoAt(change, t), 140.0, 2.8) << t;
    EXPECT_GE(MatchedShare(clicks, change.beats, kTolerance), 0.95);

    const std::vector<double> ramp = ClickTimes(0.5, 40.5, 90.0, 130.0);
    const BeatResult ramped = Track(Clicks(ramp, 41.0));
    for (double t : {5.0, 15.0, 25.0, 35.0}) {
        // The ramp climbs 1 bpm each second: at 15 s the true tempo is 90 + 14.5 = 104.5, with
        // 4.18 allowed either way.
        const double truth = 90.0 + 40.0 * (t - 0.5) / 40.0;
        EXPECT_NEAR(TempoAt(ramped, t), truth, 0.04 * truth) << t;
    }
    EXPECT_GE(MatchedShare(ramp, ramped.beats, kTolerance), 0.95);
}

TEST(TempoTrackerTest, KeepsTheTempoOfASyncopatedBreakbeat) {
    // A bar of four beats in twelfths of a beat: kicks on one, the and of one
    // and the and of three, snares on two and four, ghost notes, nothing on
    // three. The kicks on the off-beats make a clean pulse at half the tempo.
    struct Hit {
        int step;
        double gain;
    };
    // Step 12 is one beat, so at 150 bpm, where a beat lasts 0.4 s, step 30 falls 2.5 beats or 1.0
    // s into the bar. No entry has step 24, the third beat.
    const Hit bar[] = {{0, 1.0}, {6, 0.8}, {12, 0.9}, {21, 0.3}, {30, 0.9}, {33, 0.6}, {36, 0.9}, {45, 0.35}};
    for (double bpm : {124.0, 150.0, 180.0}) {
        const double beat = 60.0 / bpm;
        std::vector<double> times;
        std::vector<double> gains;
        std::vector<double> beats;
        // Only bars that end before 29 s are added, so the pattern is never cut off inside a bar.
        for (double start = 1.0; start + 4.0 * beat < 29.0; start += 4.0 * beat) {
            for (const Hit& hit : bar) {
                times.push_back(start + beat * hit.step / 12.0);
                gains.push_back(hit.gain);
            }
            // The truth holds all four beats, including the third, where nothing sounds; the
            // tracker has to fill it in.
            for (int b = 0; b < 4; ++b) beats.push_back(start + b * beat);
        }
        // gains runs parallel to times, one entry for each hit; the arguments before it repeat the
        // defaults of Clicks just to reach it.
        const BeatResult result = Track(Clicks(times, 30.0, 44100, 2, 0.003, gains));
        for (double t = 6.0; t < 26.0; t += 4.0) EXPECT_NEAR(TempoAt(result, t), bpm, 0.04 * bpm) << bpm << " at " << t;
        EXPECT_GE(MatchedShare(beats, result.beats, kTolerance), 0.9) << bpm;
    }
}

TEST(TempoTrackerTest, GivesNothingForSilenceNoiseOrAnEmptyFeed) {
    EXPECT_TRUE(Track(test::Silence(20.0)).beats.empty());
    EXPECT_TRUE(Track(test::Silence(20.0)).tempo.empty());
    // With no click times this is steady noise at 0.2 of full scale, loud but without any pulse.
    const BeatResult noise = Track(Clicks({}, 20.0, 44100, 2, 0.2));
    EXPECT_TRUE(noise.beats.empty());
    EXPECT_TRUE(noise.tempo.empty());
    const BeatResult empty = TempoTracker(BeatOptions{}).Track(OnsetFeatures{});
    EXPECT_TRUE(empty.beats.empty() && empty.tempo.empty());
    // the detector's beats alone do not make a beat in silence
    DetectorResult detector;
    for (double t : ClickTimes(1.0, 19.0, 120.0, 120.0)) detector.beats.push_back({FromSeconds(t), 1.0});
    EXPECT_TRUE(Track(test::Silence(20.0), BeatOptions{}, &detector).beats.empty());
}

TEST(TempoTrackerTest, KeepsBeatsToTheMusicBetweenSilentPassages) {
    // silence, clicks, silence, clicks
    std::vector<double> clicks = ClickTimes(6.0, 18.0, 120.0, 120.0);
    const std::vector<double> more = ClickTimes(26.0, 38.0, 120.0, 120.0);
    clicks.insert(clicks.end(), more.begin(), more.end());
    const BeatResult result = Track(Clicks(clicks, 42.0));
    EXPECT_GE(MatchedShare(clicks, result.beats, kTolerance), 0.9);
    for (const BeatEvent& beat : result.beats) {
        const double t = ToSeconds(beat.time);
        // A beat may come up to the tolerance before a passage. The last clicks fall at 17.5 s and
        // 37.5 s, so the limits of 18 s and 38 s leave room for one more beat period.
        EXPECT_FALSE(t < 6.0 - kTolerance || (t > 18.0 && t < 26.0 - kTolerance) || t > 38.0) << t;
    }
    // TempoAt gives 0 where no segment covers the time, so these two lines require that no tempo
    // segment reaches into the silence.
    EXPECT_EQ(TempoAt(result, 3.0), 0.0);
    EXPECT_EQ(TempoAt(result, 22.0), 0.0);
    EXPECT_NEAR(TempoAt(result, 12.0), 120.0, 2.0);
}

TEST(TempoTrackerTest, ReportsTheTempoOctaveInsideTheRange) {
    const std::vector<double> clicks = ClickTimes(1.0, 29.0, 120.0, 120.0);
    const test::Pcm pcm = Clicks(clicks, 30.0);
    struct Case {
        double min, max, expected;
    };
    // The same clicks at 120 bpm are tracked in three ranges. From 150 to 300 the only octave that
    // fits is 240. From 30 to 90 the true tempo is out of range, and 60 is expected rather than 30
    // on the lower edge.
    for (const Case& c : {Case{60.0, 200.0, 120.0}, Case{150.0, 300.0, 240.0}, Case{30.0, 90.0, 60.0}}) {
        BeatOptions options;
        options.tempoMinBpm = c.min;
        options.tempoMaxBpm = c.max;
        const BeatResult result = Track(pcm, options);
        ASSERT_FALSE(result.tempo.empty()) << c.min << ":" << c.max;
        // Both ends of each segment are checked, so a segment that slides between octaves fails
        // too.
        for (const TempoSegment& s : result.tempo) {
            EXPECT_NEAR(s.bpmStart, c.expected, 0.02 * c.expected) << c.min << ":" << c.max;
            EXPECT_NEAR(s.bpmEnd, c.expected, 0.02 * c.expected) << c.min << ":" << c.max;
        }
    }
}

}  // namespace
}  // namespace vorn::analysis::beats
