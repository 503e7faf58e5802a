/*
 * Feeds synthetic PCM to an OnsetFeed and checks which options and blocks it refuses, where clicks
 * appear in the flux, how gaps are filled and how much memory the features take. BlockOf wraps a
 * test signal as an AudioBlock, and Features gives the result after the blocks are added. Frame
 * numbers become seconds by dividing by frameRate and adding the origin.
 */
#include "analysis/beats/OnsetFeed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "Signals.h"

namespace vorn::analysis::beats {
namespace {

using test::Clicks;
using test::Pcm;
using test::Silence;

// The block only points into pcm.samples, so the Pcm must live until Add returns. A temporary Pcm
// inside the same full expression as Add does.
AudioBlock BlockOf(const Pcm& pcm, Hns start = 0) {
    AudioBlock block;
    block.pcm = pcm.samples.data();
    block.frames = pcm.Frames();
    block.channels = pcm.channels;
    block.sampleRate = pcm.rate;
    block.start = start;
    return block;
}

TEST(OnsetFeedTest, RefusesWrongOptionsAndMalformedBlocks) {
    struct Case {
        const char* name;
        void (*change)(BeatOptions&);
    };
    // Each case spoils the default options in one respect. The first range spans a factor of 1.5
    // where an octave needs 2; the NaN case matters because comparisons such as x <= 0 are false
    // for NaN and would let it through.
    const Case cases[] = {
        {"range narrower than an octave", [](BeatOptions& o) { o.tempoMinBpm = 100.0; o.tempoMaxBpm = 150.0; }},
        {"range reversed", [](BeatOptions& o) { o.tempoMinBpm = 200.0; o.tempoMaxBpm = 60.0; }},
        {"zero tempo", [](BeatOptions& o) { o.tempoMinBpm = 0.0; }},
        {"frame not a power of two", [](BeatOptions& o) { o.frameLength = 300; }},
        {"hop longer than a frame", [](BeatOptions& o) { o.hopSeconds = 0.1; }},
        {"salience threshold of one", [](BeatOptions& o) { o.minSalience = 1.0; }},
        {"negative cost", [](BeatOptions& o) { o.tempoJumpCost = -0.1; }},
        {"not a number", [](BeatOptions& o) { o.tempoStepSeconds = std::nan(""); }},
    };
    for (const Case& c : cases) {
        BeatOptions options;
        c.change(options);
        EXPECT_FALSE(options.Check().empty()) << c.name;
        EXPECT_THROW(OnsetFeed{options}, std::invalid_argument) << c.name;
    }
    EXPECT_TRUE(BeatOptions{}.Check().empty());

    // The three malformed blocks come first, so the accepted one after them also shows that a
    // refusal leaves the feed usable.
    OnsetFeed feed{BeatOptions{}};
    const Pcm pcm = Silence(0.1);
    AudioBlock noSamples = BlockOf(pcm);
    noSamples.pcm = nullptr;
    AudioBlock noChannel = BlockOf(pcm);
    noChannel.channels = 0;
    AudioBlock noRate = BlockOf(pcm);
    noRate.sampleRate = 0;
    EXPECT_FALSE(feed.Add(noSamples));
    EXPECT_FALSE(feed.Add(noChannel));
    EXPECT_FALSE(feed.Add(noRate));
    EXPECT_TRUE(feed.Add(BlockOf(pcm)));
    // This block starts just where the accepted one ended, so what differs is its rate: 48000
    // after 44100.
    const Pcm other = Silence(0.1, 48000);
    EXPECT_FALSE(feed.Add(BlockOf(other, FromSeconds(0.1))));
}

TEST(OnsetFeedTest, PlacesTheOnsetOfAClickAtItsTime) {
    // 44.1 kHz and 48 kHz decimate by different factors; the onset's frame
    // must land on the click either way.
    for (int rate : {44100, 48000, 22050}) {
        const double click = 1.2345;
        OnsetFeed feed{BeatOptions{}};
        ASSERT_TRUE(feed.Add(BlockOf(Clicks({click}, 2.0, rate, 1))));
        const OnsetFeatures& f = feed.Features();
        ASSERT_GT(f.frameRate, 100.0);
        EXPECT_NEAR(static_cast<double>(f.flux.size()) / f.frameRate, 2.0, 0.05);
        // The strongest flux frame stands for the click, since the signal holds a single click
        // over quiet noise.
        const size_t peak = static_cast<size_t>(std::max_element(f.flux.begin(), f.flux.end()) - f.flux.begin());
        EXPECT_NEAR(ToSeconds(f.origin) + peak / f.frameRate, click, 0.012) << rate;
        EXPECT_GT(f.LevelDb(peak + 2), -30.0f);
        // The noise bed has an amplitude of 0.003, about -50 dB, so the level before the click
        // stays under -40. At over 100 frames a second the click lies beyond frame 120, so peak -
        // 20 does not wrap below zero.
        EXPECT_LT(f.LevelDb(peak - 20), -40.0f);
    }
}

TEST(OnsetFeedTest, CountsAGapBetweenBlocksAsSilence) {
    const Pcm first = Clicks({0.2}, 1.0);
    const Pcm second = Clicks({0.3}, 1.0);
    OnsetFeed feed{BeatOptions{}};
    ASSERT_TRUE(feed.Add(BlockOf(first)));
    ASSERT_TRUE(feed.Add(BlockOf(second, FromSeconds(3.0))));
    const OnsetFeatures& f = feed.Features();
    // One second of audio, two of gap and one more of audio make 4 seconds of frames.
    EXPECT_NEAR(static_cast<double>(f.flux.size()) / f.frameRate, 4.0, 0.05);
    // the second click keeps its place on the recording's time line
    size_t late = static_cast<size_t>(2.0 * f.frameRate);
    // The search starts at 2 s to leave out the first click at 0.2 s; the second is due at 3.0 +
    // 0.3 = 3.3 s.
    const size_t peak = static_cast<size_t>(std::max_element(f.flux.begin() + static_cast<std::ptrdiff_t>(late), f.flux.end()) - f.flux.begin());
    EXPECT_NEAR(ToSeconds(f.origin) + peak / f.frameRate, 3.3, 0.012);
    // The noise bed would read far above -100 dB, so this level shows that the gap holds true
    // silence.
    EXPECT_LT(f.LevelDb(static_cast<size_t>(2.0 * f.frameRate)), -100.0f);
}

TEST(OnsetFeedTest, KeepsAtMostThreeMegabytesAnHourOf48kHzStereo) {
    // an hour between two blocks counts as silence and makes frames as audio does
    const Pcm pcm = Silence(0.1, 48000, 2);
    OnsetFeed feed{BeatOptions{}};
    ASSERT_TRUE(feed.Add(BlockOf(pcm)));
    ASSERT_TRUE(feed.Add(BlockOf(pcm, FromSeconds(3600.0))));
    const OnsetFeatures& f = feed.Features();
    EXPECT_NEAR(static_cast<double>(f.Size()) / f.frameRate, 3600.1, 0.1);
    // Spread over 3600 s, 3 MiB leaves about 874 bytes for each second of audio.
    EXPECT_LE(f.RetainedBytes(), 3u * 1024 * 1024);
}

}  // namespace
}  // namespace vorn::analysis::beats
