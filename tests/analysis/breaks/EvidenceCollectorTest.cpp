/*
 * Feeds drawn pictures and generated sine audio to an EvidenceCollector and checks the evidence
 * that Finish returns. Frame owns the pixels and lends them out as a Picture timed by its index,
 * while FeedAudio cuts a tone into blocks and keeps its position in a counter held by the caller.
 * Pictures and audio go in by increasing time, and the records are read after Finish, which also
 * closes runs still open at the end.
 */
#include "analysis/breaks/EvidenceCollector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <stdexcept>
#include <vector>

using namespace vorn::analysis;
using namespace vorn::analysis::breaks;

namespace {

constexpr int kW = 320;
constexpr int kH = 240;
constexpr int kFps = 25;

// A luma plane with neutral chroma, fed at 25 pictures per second.
struct Frame {
    // Luma 16 is black in video range, so a new Frame is a black picture.
    std::vector<uint8_t> y = std::vector<uint8_t>(kW * kH, 16);
    // One plane serves as both U and V, at half the width and half the height of the luma.
    std::vector<uint8_t> c = std::vector<uint8_t>(kW * kH / 4, 128);
    void Fill(uint8_t v) { std::fill(y.begin(), y.end(), v); }
    // Nothing is clipped, so the box must lie inside the picture.
    void Box(int x0, int y0, int w, int h, uint8_t v) {
        for (int r = y0; r < y0 + h; ++r)
            for (int x = x0; x < x0 + w; ++x) y[r * kW + x] = v;
    }
    // Values range from 60 to 209, clear of black. Row y1 itself is not painted.
    void Noise(std::mt19937& random, int y0 = 0, int y1 = kH) {
        for (int r = y0; r < y1; ++r)
            for (int x = 0; x < kW; ++x) y[r * kW + x] = static_cast<uint8_t>(60 + random() % 150);
    }
    // The Picture points into this Frame's vectors, so the Frame must live, and its vectors keep
    // their storage, while the Picture is in use.
    Picture At(int index) const {
        Picture p;
        p.y = y.data();
        p.u = p.v = c.data();
        p.width = kW;
        p.height = kH;
        p.yStride = kW;
        p.chromaStride = kW / 2;
        // Multiplying before dividing means rounding cannot add up, and each picture stops exactly
        // where the next index starts: picture 10 runs from 0.40 to 0.44 s.
        p.start = static_cast<Hns>(index) * kHnsPerSecond / kFps;
        p.stop = static_cast<Hns>(index + 1) * kHnsPerSecond / kFps;
        return p;
    }
};

// Adds a 440 Hz tone, or silence at amplitude 0. The frame counter is read and advanced, so a
// later call continues both the timestamps and the phase of the sine.
void FeedAudio(EvidenceCollector& collector, double seconds, double amplitude, int64_t& frame, size_t blockFrames) {
    constexpr int rate = 48000;
    const int64_t end = frame + static_cast<int64_t>(seconds * rate);
    std::vector<int16_t> pcm(blockFrames * 2);
    while (frame < end) {
        // The last block is cut short at the end of the passage: 48000 frames in blocks of 777
        // make 61 full blocks and one of 603.
        const size_t n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(blockFrames), end - frame));
        for (size_t i = 0; i < n; ++i)
            pcm[2 * i] = pcm[2 * i + 1] = static_cast<int16_t>(amplitude * 32767 * std::sin(2 * M_PI * 440.0 * (frame + static_cast<int64_t>(i)) / rate));
        AudioBlock b{pcm.data(), n, 2, rate, frame * kHnsPerSecond / rate};
        collector.Add(b);
        frame += static_cast<int64_t>(n);
    }
}

}  // namespace

TEST(EvidenceCollector, RefusesWrongOptionsAndInput) {
    const std::vector<std::function<void(EvidenceOptions&)>> wrong = {
        [](EvidenceOptions& o) { o.blackBrightShare = 1.5; },
        [](EvidenceOptions& o) { o.cornerWidthShare = 0; },
        [](EvidenceOptions& o) { o.cornerHeightShare = 0.7; },
        [](EvidenceOptions& o) { o.logoStableShare = 0; },
        [](EvidenceOptions& o) { o.audioWindowSeconds = 0; },
        [](EvidenceOptions& o) { o.quietDb = 3; },
        [](EvidenceOptions& o) { o.barLuma = 300; },
    };
    // Both Check and the constructor must refuse each option set, and the index in the message
    // tells which entry failed.
    for (size_t i = 0; i < wrong.size(); ++i) {
        EvidenceOptions o;
        wrong[i](o);
        EXPECT_FALSE(o.Check().empty()) << i;
        EXPECT_THROW(EvidenceCollector{o}, std::invalid_argument) << i;
    }

    EvidenceCollector collector;
    Frame f;
    Picture p = f.At(0);
    p.y = nullptr;
    EXPECT_THROW(collector.Add(p), std::invalid_argument);
    // The picture is restored before each change, so every call has a single reason to be refused:
    // no luma, too small a width, or a stride shorter than a row.
    p = f.At(0);
    p.width = 8;
    EXPECT_THROW(collector.Add(p), std::invalid_argument);
    p = f.At(0);
    p.yStride = kW - 1;
    EXPECT_THROW(collector.Add(p), std::invalid_argument);
    int16_t pcm[4] = {};
    // In turn: no channels, no sample rate, and no samples despite a frame count of 2.
    EXPECT_THROW(collector.Add(AudioBlock{pcm, 2, 0, 48000, 0}), std::invalid_argument);
    EXPECT_THROW(collector.Add(AudioBlock{pcm, 2, 2, 0, 0}), std::invalid_argument);
    EXPECT_THROW(collector.Add(AudioBlock{nullptr, 2, 2, 48000, 0}), std::invalid_argument);
    // Nothing refused reached the records.
    const BreakEvidence e = collector.Finish();
    EXPECT_TRUE(e.seconds.empty());
    EXPECT_TRUE(e.blackRuns.empty());
}

TEST(EvidenceCollector, BlackRunsCountALogoOnBlackAsBlackButNotADarkScene) {
    EvidenceCollector collector;
    std::mt19937 random(1);
    Frame content, black, logoOnBlack, dark;
    content.Noise(random);
    // The box covers 720 of 76800 pixels, just under 1 percent, so a few bright pixels must not
    // end a black run.
    logoOnBlack.Box(kW - 50, 10, 36, 20, 235);
    dark.Fill(40);  // a dim grey scene, above black
    int i = 0;
    for (; i < 10; ++i) collector.Add(content.At(i));
    for (; i < 15; ++i) collector.Add(black.At(i));
    for (; i < 20; ++i) collector.Add(logoOnBlack.At(i));
    for (; i < 30; ++i) collector.Add(content.At(i));
    for (; i < 40; ++i) collector.Add(dark.At(i));
    for (; i < 42; ++i) collector.Add(black.At(i));  // open at the end
    const BreakEvidence e = collector.Finish();
    ASSERT_EQ(e.blackRuns.size(), 2u);
    // Plain black and logo on black form one run, pictures 10 to 19, which is 0.4 to 0.8 s. The
    // dark scene in pictures 30 to 39 adds no run.
    EXPECT_EQ(e.blackRuns[0].start, FromSeconds(0.4));
    EXPECT_EQ(e.blackRuns[0].end, FromSeconds(0.8));
    EXPECT_EQ(e.blackRuns[1].start, FromSeconds(1.6));
    EXPECT_EQ(e.blackRuns[1].end, FromSeconds(1.68));
    ASSERT_EQ(e.seconds.size(), 2u);
    // Black pictures are counted apart from the others: of the 25 in the first second, 10 are
    // black and the remaining 15 appear in pictures.
    EXPECT_EQ(e.seconds[0].blackPictures, 10);
    EXPECT_EQ(e.seconds[0].pictures, 15);
    // The duration is the stop time of the last picture, 42 / 25 s.
    EXPECT_EQ(e.duration, FromSeconds(1.68));
}

TEST(EvidenceCollector, MeasuresLetterboxAndPillarboxBars) {
    std::mt19937 random(2);
    // The last case has unequal bars, 24 and 36 rows, so that swapping top and bottom would be
    // noticed.
    struct Case {
        int top, bottom, left, right;
    } cases[] = {{0, 0, 0, 0}, {30, 30, 0, 0}, {0, 0, 40, 40}, {24, 36, 0, 0}};
    for (const Case& c : cases) {
        EvidenceCollector collector;
        Frame f;
        for (int i = 0; i < 25; ++i) {
            f.Fill(16);
            // Fresh noise fills just the area between the bars, so the bars are the part that
            // stays black in all 25 pictures.
            for (int r = c.top; r < kH - c.bottom; ++r)
                for (int x = c.left; x < kW - c.right; ++x) f.y[r * kW + x] = static_cast<uint8_t>(60 + random() % 150);
            collector.Add(f.At(i));
        }
        const BreakEvidence e = collector.Finish();
        ASSERT_EQ(e.seconds.size(), 1u);
        const SecondFeatures& s = e.seconds[0];
        // Resolution of the reduced picture: 5 rows, 5 columns.
        EXPECT_NEAR(s.barTop, c.top, 5) << c.top;
        EXPECT_NEAR(s.barBottom, c.bottom, 5) << c.bottom;
        EXPECT_NEAR(s.barLeft, c.left, 5) << c.left;
        EXPECT_NEAR(s.barRight, c.right, 5) << c.right;
    }
}

TEST(EvidenceCollector, StableEdgesMarkALogoOverChangingPictures) {
    std::mt19937 random(3);
    auto run = [&](bool logo) {
        EvidenceCollector collector;
        Frame f;
        // The grey stays between 80 and 169, so the box at 235 keeps its outline in every picture.
        // Fifty pictures fill two seconds, hence two records.
        for (int i = 0; i < 50; ++i) {
            // Smooth content that changes every picture: few edges anywhere.
            f.Fill(static_cast<uint8_t>(80 + (i * 7) % 90));
            if (logo) f.Box(kW - 50, 12, 36, 20, 235);
            collector.Add(f.At(i));
        }
        return collector.Finish();
    };
    const BreakEvidence with = run(true);
    const BreakEvidence without = run(false);
    ASSERT_EQ(with.seconds.size(), 2u);
    // Grid points are stored corner by corner, each corner taking kLogoColumns * kLogoRows indexes
    // in a row.
    auto count = [](const SecondFeatures& s, int corner) {
        int n = 0;
        for (int j = corner * kLogoColumns * kLogoRows; j < (corner + 1) * kLogoColumns * kLogoRows; ++j) n += s.stableEdges[j];
        return n;
    };
    for (const SecondFeatures& s : with.seconds) {
        EXPECT_GE(count(s, 1), 20);  // top right
        EXPECT_EQ(count(s, 0), 0);
        EXPECT_EQ(count(s, 2), 0);
        EXPECT_EQ(count(s, 3), 0);
        // Every stable point lies at the box's outline.
        for (int j = 0; j < kLogoPoints; ++j) {
            if (!s.stableEdges[j]) continue;
            // The box spans columns 270 to 305 and rows 12 to 31. The small margins admit grid
            // points that sit just beside its outline.
            EXPECT_GE(with.logoX[j], kW - 50 - 4);
            EXPECT_LE(with.logoY[j], 12 + 20 + 1);
        }
    }
    for (const SecondFeatures& s : without.seconds) EXPECT_EQ(s.stableEdges.count(), 0u);
}

TEST(EvidenceCollector, CountsCutsButNotSmallChanges) {
    std::mt19937 random(4);
    Frame a, b;
    a.Noise(random);
    b = a;
    // Inverting turns 60 into 195 and 209 into 46, so switching between the two frames changes
    // most pixels strongly.
    for (uint8_t& v : b.y) v = static_cast<uint8_t>(255 - v);
    EvidenceCollector collector;
    for (int i = 0; i < 25; ++i) {
        // Works on a copy, so the flipped bit does not build up in a or b. The frames alternate
        // every five pictures, which makes four switches in 25.
        Frame f = (i / 5) % 2 ? b : a;
        f.y[i] ^= 1;  // noise far below a cut
        collector.Add(f.At(i));
    }
    const BreakEvidence e = collector.Finish();
    ASSERT_EQ(e.seconds.size(), 1u);
    EXPECT_EQ(e.seconds[0].cuts, 4);  // at pictures 5, 10, 15, 20
}

TEST(EvidenceCollector, LoudnessAndQuietRunsFromAudioInOddBlocks) {
    EvidenceCollector collector;
    int64_t frame = 0;
    // A 20 ms window holds 960 frames at 48 kHz, so blocks of 777 make windows straddle block
    // borders.
    FeedAudio(collector, 1.0, 0.5, frame, 777);
    FeedAudio(collector, 0.5, 0.0, frame, 777);
    FeedAudio(collector, 1.5, 0.05, frame, 777);
    FeedAudio(collector, 0.3, 0.0, frame, 777);  // open at the end
    const BreakEvidence e = collector.Finish();
    ASSERT_EQ(e.seconds.size(), 4u);
    EXPECT_TRUE(e.seconds[0].hasAudio);
    // A sine's effective level is its amplitude divided by the square root of 2, giving about -9.0
    // dB here and -29.0 dB for amplitude 0.05. Seconds 0 and 2 are checked because each lies
    // wholly inside one passage.
    EXPECT_NEAR(e.seconds[0].loudnessDb, 20 * std::log10(0.5 / std::sqrt(2.0)), 0.1);
    EXPECT_NEAR(e.seconds[2].loudnessDb, 20 * std::log10(0.05 / std::sqrt(2.0)), 0.1);
    // The 0.05 passage must not count as quiet, otherwise the two silences would merge into one
    // run.
    ASSERT_EQ(e.quietRuns.size(), 2u);
    // 20 ms windows: edges within one window.
    EXPECT_NEAR(ToSeconds(e.quietRuns[0].start), 1.0, 0.021);
    EXPECT_NEAR(ToSeconds(e.quietRuns[0].end), 1.5, 0.021);
    EXPECT_NEAR(ToSeconds(e.quietRuns[1].start), 3.0, 0.021);
    // The last run ends with the audio itself, so its end is held to a tighter tolerance.
    EXPECT_NEAR(ToSeconds(e.quietRuns[1].end), 3.3, 0.001);
    EXPECT_EQ(e.duration, FromSeconds(3.3));
    // No picture was added, so the size stays 0.
    EXPECT_EQ(e.width, 0);
}
