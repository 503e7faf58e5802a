#include "analysis/shots/ShotDecider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "analysis/shots/ShotFeed.h"

namespace vorn::analysis {
namespace {

constexpr int kWidth = 192;
constexpr int kHeight = 108;
constexpr double kRate = 25.0;

struct Yuv {
    double y, u, v;
};

// A scene: levels at a point of the picture at time t (seconds).
using Scene = std::function<Yuv(double x, double y, double t)>;

// Smooth blobs and stripes of a seed's own layout and colour.
Scene Blobs(int seed, double panPixelsPerSecond = 0.0) {
    const double a = 0.02 + 0.013 * (seed % 5), b = 0.03 + 0.011 * (seed % 3), c = 0.7 * seed;
    const double u0 = 128 + 40 * std::sin(1.3 * seed), v0 = 128 + 40 * std::cos(2.1 * seed);
    return [=](double x, double y, double t) {
        x += panPixelsPerSecond * t;
        const double s = std::sin(a * x + c) * std::cos(b * y - c) + 0.5 * std::sin(0.5 * a * x + 0.7 * b * y + 2 * c);
        return Yuv{120 + 70 * s, u0 + 20 * std::sin(b * x + c), v0 + 20 * std::cos(a * y)};
    };
}

// Waves of even contrast all over (a pan keeps their spread), of a seed's
// own period and colour.
Scene Waves(int seed, double panPixelsPerSecond = 0.0) {
    const double a = 2 * M_PI / (32.0 + 7 * seed), b = 2 * M_PI / (27.0 + 5 * seed);
    const double u0 = 128 + 30 * std::sin(1.7 * seed), v0 = 128 + 30 * std::cos(1.1 * seed);
    return [=](double x, double y, double t) {
        x += panPixelsPerSecond * t;
        return Yuv{120 + 60 * std::sin(a * x + seed) * std::cos(b * y - seed), u0, v0};
    };
}

// Upright bars of strong colour, 40 pixels wide, panning back and forth
// over span pixels at speed pixels a second.
Scene Bars(double speed, double span) {
    return [=](double x, double, double t) {
        const double phase = std::fmod(speed * t, 2 * span);
        x += phase < span ? phase : 2 * span - phase;
        static const Yuv kColours[] = {{110, 60, 200}, {125, 190, 210}, {100, 110, 60}, {130, 200, 90}};
        return kColours[int(std::floor(x / 40)) & 3];
    };
}

Scene Black() {
    return [](double, double, double) { return Yuv{16, 128, 128}; };
}

// Deterministic grain of about +-3 levels.
double Grain(int x, int y, int frame) {
    uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ uint32_t(frame) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return double(h % 7) - 3.0;
}

uint8_t Level(double v) { return uint8_t(std::lround(std::min(255.0, std::max(0.0, v)))); }

// The frames of a clip, each a mixture of up to two scenes at its time
// (weight of the second) and a gain (1 normal, 0 black, above 1 a flash).
struct Frame {
    Frame(Scene first_, Scene second_ = nullptr, double mix_ = 0.0, double gain_ = 1.0)
        : first(std::move(first_)), second(std::move(second_)), mix(mix_), gain(gain_) {}
    Scene first;
    Scene second;
    double mix;
    double gain;
};

class Clip {
public:
    void Add(const Frame& frame, int count) {
        for (int i = 0; i < count; ++i) frames_.push_back(frame);
    }
    // A mixture from one scene to the other over count frames.
    void Mix(const Scene& from, const Scene& to, int count) {
        for (int i = 0; i < count; ++i) frames_.push_back({from, to, (i + 0.5) / count, 1.0});
    }
    // One scene alone, a mixture into the other and that one alone.
    void Dissolve(const Scene& from, const Scene& to, int alone, int mix) {
        Add({from}, alone);
        Mix(from, to, mix);
        Add({to}, alone);
    }
    void Gain(const Scene& scene, double from, double to, int count) {
        for (int i = 0; i < count; ++i) frames_.push_back({scene, nullptr, 0.0, from + (to - from) * (i + 0.5) / count});
    }
    int Count() const { return int(frames_.size()); }

    ShotFeatures Feed(const ShotOptions& options = ShotOptions{}) const {
        ShotFeed feed(options);
        std::vector<uint8_t> y(kWidth * kHeight), u(kWidth * kHeight / 4), v(kWidth * kHeight / 4);
        for (int n = 0; n < Count(); ++n) {
            const Frame& f = frames_[n];
            const double t = n / kRate;
            auto at = [&](double x, double yy) {
                Yuv p = f.first(x, yy, t);
                if (f.second) {
                    const Yuv q = f.second(x, yy, t);
                    p = {p.y + f.mix * (q.y - p.y), p.u + f.mix * (q.u - p.u), p.v + f.mix * (q.v - p.v)};
                }
                const double chroma = std::min(1.0, f.gain);
                return Yuv{16 + (p.y - 16) * f.gain, 128 + (p.u - 128) * chroma, 128 + (p.v - 128) * chroma};
            };
            for (int yy = 0; yy < kHeight; ++yy) {
                for (int x = 0; x < kWidth; ++x) y[yy * kWidth + x] = Level(at(x, yy).y + Grain(x, yy, n));
            }
            for (int yy = 0; yy < kHeight / 2; ++yy) {
                for (int x = 0; x < kWidth / 2; ++x) {
                    const Yuv p = at(2 * x + 0.5, 2 * yy + 0.5);
                    u[yy * kWidth / 2 + x] = Level(p.u);
                    v[yy * kWidth / 2 + x] = Level(p.v);
                }
            }
            Picture picture;
            picture.y = y.data();
            picture.u = u.data();
            picture.v = v.data();
            picture.width = kWidth;
            picture.height = kHeight;
            picture.yStride = kWidth;
            picture.chromaStride = kWidth / 2;
            picture.start = FromSeconds(n / kRate);
            picture.stop = FromSeconds((n + 1) / kRate);
            EXPECT_TRUE(feed.Add(picture));
        }
        return feed.Take();
    }

private:
    std::vector<Frame> frames_;
};

ShotResult Decide(const Clip& clip) { return ShotDecider().Decide(clip.Feed()); }

int Frames(double seconds) { return int(std::lround(seconds * kRate)); }

// One cut, a dissolve placed at seconds.
void ExpectOneDissolveAt(const ShotResult& r, double seconds, double tolerance) {
    ASSERT_EQ(r.cuts.size(), 1u);
    EXPECT_EQ(r.cuts[0].kind, CutKind::Dissolve);
    EXPECT_NEAR(ToSeconds(r.cuts[0].time), seconds, tolerance);
}

// Shots run from the first picture to the last without a gap.
void ExpectCovering(const ShotResult& r, const Clip& clip) {
    ASSERT_FALSE(r.shots.empty());
    EXPECT_EQ(r.shots.front().start, 0);
    EXPECT_EQ(r.shots.back().end, FromSeconds(clip.Count() / kRate));
    for (size_t i = 1; i < r.shots.size(); ++i) EXPECT_EQ(r.shots[i].start, r.shots[i - 1].end);
    ASSERT_EQ(r.shots.size(), r.cuts.size() + 1);
    for (size_t i = 0; i < r.cuts.size(); ++i) EXPECT_EQ(r.cuts[i].time, r.shots[i + 1].start);
}

TEST(ShotDecider, RefusesWrongSettings) {
    struct Case {
        const char* field;
        void (*spoil)(ShotOptions&);
    };
    const Case cases[] = {
        {"minCutLevels", [](ShotOptions& o) { o.minCutLevels = 0; }},
        {"cutActivityRatio", [](ShotOptions& o) { o.cutActivityRatio = 1.0; }},
        {"activitySeconds", [](ShotOptions& o) { o.activitySeconds = -1; }},
        {"chromaWeight", [](ShotOptions& o) { o.chromaWeight = -0.5; }},
        {"flashSeconds", [](ShotOptions& o) { o.flashSeconds = std::nan(""); }},
        {"minGradualSeconds", [](ShotOptions& o) { o.minGradualSeconds = 3.0; }},
        {"gradualResidual", [](ShotOptions& o) { o.gradualResidual = INFINITY; }},
        {"motionSearchCells", [](ShotOptions& o) { o.motionSearchCells = 7; }},
        {"keyFrames", [](ShotOptions& o) { o.keyFrames = 0; }},
        {"sameShotLayout", [](ShotOptions& o) { o.sameShotLayout = 0; }},
        {"sameShotKeyShare", [](ShotOptions& o) { o.sameShotKeyShare = 1.5; }},
        {"gradualDip", [](ShotOptions& o) { o.gradualDip = 0; }},
        {"gradualDominance", [](ShotOptions& o) { o.gradualDominance = -1; }},
        {"gradualFineContrast", [](ShotOptions& o) { o.gradualFineContrast = 0; }},
        {"sameShotFlatLevels", [](ShotOptions& o) { o.sameShotFlatLevels = std::nan(""); }},
        {"sameShotMemberShare", [](ShotOptions& o) { o.sameShotMemberShare = 2; }},
        {"sameShotMovingShare", [](ShotOptions& o) { o.sameShotMovingShare = 2; }},
        {"gradualGainFit", [](ShotOptions& o) { o.gradualGainFit = -0.1; }},
        {"sameShotShift", [](ShotOptions& o) { o.sameShotShift = 0.6; }},
        {"cutConcentration", [](ShotOptions& o) { o.cutConcentration = 1.5; }},
        {"gradualStillSeconds", [](ShotOptions& o) { o.gradualStillSeconds = 3.0; }},
        {"cutPlainRatio", [](ShotOptions& o) { o.cutPlainRatio = -1.0; }},
        {"gradualStillCellLevels", [](ShotOptions& o) { o.gradualStillCellLevels = -1.0; }},
        {"gradualStillCells", [](ShotOptions& o) { o.gradualStillCells = 1.5; }},
        {"gradualPartStillSeconds", [](ShotOptions& o) { o.gradualPartStillSeconds = 3.0; }},
    };
    EXPECT_EQ(CheckShotOptions(ShotOptions{}), "");
    for (const Case& c : cases) {
        ShotOptions o;
        c.spoil(o);
        EXPECT_NE(CheckShotOptions(o).find(c.field), std::string::npos) << c.field << ": " << CheckShotOptions(o);
        EXPECT_THROW(ShotDecider{o}, std::invalid_argument) << c.field;
    }
}

TEST(ShotDecider, NoPicturesNoShotsOnePictureOneShot) {
    EXPECT_TRUE(ShotDecider().Decide(ShotFeatures{}).shots.empty());
    Clip clip;
    clip.Add({Blobs(1)}, 1);
    const ShotResult r = Decide(clip);
    EXPECT_TRUE(r.cuts.empty());
    ExpectCovering(r, clip);
}

TEST(ShotDecider, HardCutsOfAShortClipGiveEveryShotWithTheLast) {
    Clip clip;
    clip.Add({Blobs(1)}, Frames(2.0));
    clip.Add({Blobs(2)}, Frames(3.0));
    clip.Add({Blobs(3)}, Frames(0.4));  // a short shot
    clip.Add({Blobs(4)}, Frames(1.6));
    const ShotResult r = Decide(clip);
    ASSERT_EQ(r.cuts.size(), 3u);
    const double expected[] = {2.0, 5.0, 5.4};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(r.cuts[i].kind, CutKind::Hard);
        EXPECT_NEAR(ToSeconds(r.cuts[i].time), expected[i], 1e-6);
        EXPECT_GE(r.cuts[i].confidence, 0.5);
    }
    ExpectCovering(r, clip);
    EXPECT_EQ(r.shots.back().end, FromSeconds(7.0));
    for (size_t i = 0; i < r.shots.size(); ++i) EXPECT_EQ(r.shots[i].id, int(i));
}

TEST(ShotDecider, FadeOutAndInIsOneFadeAtTheNewShot) {
    Clip clip;
    clip.Add({Blobs(1)}, Frames(2.0));
    clip.Gain(Blobs(1), 1.0, 0.0, Frames(0.6));
    clip.Add({Black()}, Frames(0.4));
    const int start = clip.Count();
    clip.Gain(Blobs(2), 0.0, 1.0, Frames(0.6));
    clip.Add({Blobs(2)}, Frames(2.0));
    const ShotResult r = Decide(clip);
    ASSERT_EQ(r.cuts.size(), 1u);
    EXPECT_EQ(r.cuts[0].kind, CutKind::Fade);
    EXPECT_NEAR(ToSeconds(r.cuts[0].time), start / kRate, 0.1);
    ExpectCovering(r, clip);
}

// Hard into black and hard out of it: one cut, where the new shot starts.
TEST(ShotDecider, CutInsideABlackRunIsReportedOnce) {
    Clip clip;
    clip.Add({Blobs(1)}, Frames(2.0));
    clip.Add({Black()}, Frames(0.8));
    clip.Add({Blobs(2)}, Frames(2.0));
    const ShotResult r = Decide(clip);
    ASSERT_EQ(r.cuts.size(), 1u);
    EXPECT_NEAR(ToSeconds(r.cuts[0].time), 2.8, 1e-6);
    ExpectCovering(r, clip);
}

// A hard cut from a brighter shot into one that fades out at once: the
// fade's ramp starts at the cut and does not swallow it.
TEST(ShotDecider, CutIntoAShotFadingOutIsKept) {
    const Scene bright = [](double x, double y, double t) {
        Yuv p = Blobs(1)(x, y, t);
        p.y += 40;
        return p;
    };
    for (double fade : {0.5, 1.0, 2.0}) {
        Clip clip;
        clip.Add({bright}, Frames(2.0));
        clip.Gain(Blobs(2), 1.0, 0.0, Frames(fade));
        clip.Add({Black()}, Frames(0.5));
        clip.Add({Blobs(3)}, Frames(2.0));
        const ShotResult r = Decide(clip);
        ASSERT_EQ(r.cuts.size(), 2u) << fade;
        EXPECT_EQ(r.cuts[0].kind, CutKind::Hard) << fade;
        EXPECT_NEAR(ToSeconds(r.cuts[0].time), 2.0, 1e-6) << fade;
        EXPECT_EQ(r.cuts[1].kind, CutKind::Fade) << fade;
        ExpectCovering(r, clip);
    }
}

// A dim run the stage itself does not call dark is one when the component's
// black scene list says so: one cut instead of two.
TEST(ShotDecider, BlackScenesOfTheComponentJoinTheCutsAroundThem) {
    Clip clip;
    clip.Add({Blobs(1)}, Frames(2.0));
    clip.Add({[](double, double, double) { return Yuv{40, 128, 128}; }}, Frames(0.8));
    clip.Add({Blobs(2)}, Frames(2.0));
    const ShotFeatures features = clip.Feed();
    const ShotDecider decider;
    EXPECT_EQ(decider.Decide(features).cuts.size(), 2u);
    ShotHints hints;
    hints.blackScenes.push_back({FromSeconds(2.0), FromSeconds(2.8)});
    const ShotResult r = decider.Decide(features, &hints);
    ASSERT_EQ(r.cuts.size(), 1u);
    EXPECT_NEAR(ToSeconds(r.cuts[0].time), 2.8, 1e-6);
}

TEST(ShotDecider, DissolveIsFoundAtItsMiddle) {
    for (double seconds : {0.5, 1.0, 2.0}) {
        SCOPED_TRACE(seconds);
        Clip clip;
        clip.Dissolve(Blobs(1), Blobs(2), Frames(2.0), Frames(seconds));
        const ShotResult r = Decide(clip);
        ExpectOneDissolveAt(r, 2.0 + seconds / 2, 0.1);
        ExpectCovering(r, clip);
    }
}

// Beside a fast pan the pictures of the mixture do not line up; the mean
// levels and the variance of the pictures still show it, either way round.
// Beside a faint shot the share of the pan shows in the variance alone.
TEST(ShotDecider, DissolveBesideAFastPanIsFound) {
    const Scene blobs = Blobs(2);
    const Scene faint = [blobs](double x, double y, double t) {
        const Yuv p = blobs(x, y, t);
        return Yuv{120 + 0.2 * (p.y - 120), 128 + 0.2 * (p.u - 128), 128 + 0.2 * (p.v - 128)};
    };
    const Scene pan = Waves(1, 250.0);
    const std::pair<const char*, Scene> stills[] = {{"blobs", blobs}, {"faint", faint}};
    for (const auto& [name, still] : stills) {
        for (bool panFirst : {false, true}) {
            SCOPED_TRACE(std::string(name) + (panFirst ? ", pan first" : ""));
            Clip clip;
            clip.Dissolve(panFirst ? pan : still, panFirst ? still : pan, Frames(2.0), Frames(1.2));
            ExpectOneDissolveAt(Decide(clip), 2.6, 0.12);
        }
    }
}

// A flat shot whose levels flicker (noise, compression) into fast-panning
// bars and back: only the variance shows the mixture, and where the bars
// make up a small share of it the levels left to them carry the flicker
// many times over.
TEST(ShotDecider, DissolveBetweenAFlickeringFlatShotAndAFastPanIsFound) {
    const Scene flat = [](double, double, double t) {
        return Yuv{100 + 4 * std::sin(37 * t), 150 + 3 * std::sin(23 * t), 100};
    };
    for (double speed : {200.0, 800.0}) {
        for (double mix : {0.8, 1.8}) {
            for (bool flatFirst : {true, false}) {
                SCOPED_TRACE(std::to_string(int(speed)) + " px/s, " + std::to_string(int(10 * mix)) + " tenths of a second" +
                             (flatFirst ? "" : ", bars first"));
                const Scene bars = Bars(speed, 80);
                Clip clip;
                clip.Dissolve(flatFirst ? flat : bars, flatFirst ? bars : flat, Frames(2.0), Frames(mix));
                ExpectOneDissolveAt(Decide(clip), 2.0 + mix / 2, 0.15);
            }
        }
    }
}

// A flat colour dissolving into a fast pan over a scene whose contrast
// swings from place to place, either way round: the pan's variance hides the
// mixture's; the contrast of each picture against the one before does not.
TEST(ShotDecider, DissolveBetweenAFlatShotAndAPanOfSwingingContrastIsFound) {
    const Scene flat = [](double, double, double) { return Yuv{110, 140, 115}; };
    const Scene pan = [](double x, double y, double t) {
        x += 500.0 * t;
        const double contrast = 15 + 70 * (0.5 + 0.5 * std::sin(x / 90.0));
        return Yuv{120 + contrast * std::sin(x / 11.0) * std::cos(y / 13.0), 128 + 30 * std::sin(x / 37.0), 120};
    };
    for (bool flatFirst : {true, false}) {
        SCOPED_TRACE(flatFirst ? "flat first" : "pan first");
        Clip clip;
        clip.Dissolve(flatFirst ? flat : pan, flatFirst ? pan : flat, Frames(2.0), Frames(1.2));
        ExpectOneDissolveAt(Decide(clip), 2.6, 0.2);
    }
}

// A still shot whose picture changes in part (a box of texture that
// changes from picture to picture over a still backdrop) dissolving into a
// fast pan, either way round: over the still cells the share shows as it
// does beside a wholly still shot.
TEST(ShotDecider, DissolveBetweenAShotChangingInPartAndAFastPanIsFound) {
    const Scene blobs = Blobs(3);
    const Scene boxed = [blobs](double x, double y, double t) {
        if (x < 48 || x >= 144 || y < 24 || y >= 84) {
            const Yuv p = blobs(x, y, t);
            return Yuv{120 + 0.4 * (p.y - 120), p.u, p.v};
        }
        const int frame = int(std::lround(t * kRate));
        const double cell = Grain(int(x) / 16, int(y) / 16, frame) + Grain(int(y) / 16, int(x) / 16, frame + 7);
        return Yuv{120 + 15 * cell, 128, 128};
    };
    // waves panning fast, their brightness swinging
    const Scene waves = Waves(2, 400.0);
    const Scene pan = [waves](double x, double y, double t) {
        const Yuv p = waves(x, y, t);
        return Yuv{p.y + 25 * std::sin(8 * t), p.u, p.v};
    };
    for (bool stillFirst : {true, false}) {
        SCOPED_TRACE(stillFirst ? "still first" : "pan first");
        Clip clip;
        clip.Dissolve(stillFirst ? boxed : pan, stillFirst ? pan : boxed, Frames(3.0), Frames(1.2));
        ExpectOneDissolveAt(Decide(clip), 3.6, 0.2);
    }
}

// A dissolve that starts or ends soon after the start or before the end of
// the recording: its first or last shot shows alone for less than half the
// mixture, which is all there is to read of that side.
TEST(ShotDecider, DissolveNearAnEndOfTheRecordingIsFound) {
    const Scene pan = Waves(1, 250.0);
    const std::pair<const char*, Scene> seconds[] = {{"still", Blobs(2)}, {"pan", pan}};
    for (const auto& [name, second] : seconds) {
        for (bool atStart : {true, false}) {
            SCOPED_TRACE(std::string(name) + (atStart ? " at the start" : " at the end"));
            const double before = atStart ? 0.5 : 2.0, after = atStart ? 2.0 : 0.5;
            Clip clip;
            clip.Add({Blobs(1)}, Frames(before));
            clip.Mix(Blobs(1), second, Frames(1.6));
            clip.Add({second}, Frames(after));
            const ShotResult r = Decide(clip);
            ASSERT_EQ(r.cuts.size(), 1u);
            EXPECT_EQ(r.cuts[0].kind, CutKind::Dissolve);
            EXPECT_NEAR(ToSeconds(r.cuts[0].time), before + 0.8, 0.12);
        }
    }
}

// Features of a clip of steady grey pictures carrying the given candidates.
ShotFeatures WithCandidates(size_t pictures, const std::vector<CutCandidate>& candidates) {
    ShotFeatures f;
    f.stats.assign(pictures, PictureStats{uint16_t(120 * 256), uint16_t(30 * 256)});
    for (size_t i = 0; i < pictures; ++i) f.starts.push_back(Hns(i) * kHnsPerSecond / 25);
    f.lastStop = Hns(pictures) * kHnsPerSecond / 25;
    f.candidates = candidates;
    return f;
}

CutCandidate Mixture(size_t frame, size_t zoneStart, size_t zoneEnd, size_t windowStart, size_t windowEnd, bool bySpread) {
    CutCandidate c;
    c.frame = frame;
    c.kind = CutKind::Dissolve;
    c.strength = 0.8;
    c.zoneStart = zoneStart;
    c.zoneEnd = zoneEnd;
    c.bySpread = bySpread;
    c.windowStart = windowStart;
    c.windowEnd = windowEnd;
    return c;
}

// Every mixture window on a dissolve's pictures votes for its middle by its
// confidence: a window that holds only one end of the mixture pulls the cut
// no further than its weight, and one window alone keeps its place.
TEST(ShotDecider, DissolveLiesAtTheWeightedMiddleOfItsWindows) {
    auto with = [](CutCandidate c, double strength) {
        c.strength = strength;
        return c;
    };
    const CutCandidate whole = Mixture(100, 86, 113, 83, 122, true);
    const CutCandidate tail = Mixture(111, 106, 115, 105, 115, false);
    struct Case {
        const char* name;
        std::vector<CutCandidate> windows;
        size_t cut;
    } cases[] = {
        {"whole alone", {whole}, 100},
        {"tail alone", {tail}, 111},
        {"whole and tail", {whole, tail}, 106},  // 105.5 rounded
        {"stronger whole", {with(whole, 0.9), with(tail, 0.6)}, 104},
        {"three windows", {with(whole, 0.9), with(tail, 0.6), with(Mixture(98, 88, 108, 85, 112, true), 0.9)}, 102},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ShotFeatures features = WithCandidates(250, c.windows);
        const ShotResult r = ShotDecider().Decide(features);
        ASSERT_EQ(r.cuts.size(), 1u);
        EXPECT_EQ(r.cuts[0].kind, CutKind::Dissolve);
        EXPECT_EQ(r.cuts[0].time, features.starts[c.cut]);
        ASSERT_EQ(r.shots.size(), 2u);
        EXPECT_EQ(r.shots[1].start, features.starts[c.cut]);
    }
}

// A shot held halfway between its neighbours lies on the line between them,
// but the share jumps twice: two hard cuts, not one mixture. Without the
// limit on a step of the share the window swallows both.
TEST(ShotDecider, CutsThroughAHalfwayShotAreNoDissolve) {
    Clip clip;
    clip.Add({Blobs(1)}, Frames(2.0));
    clip.Add({Blobs(1), Blobs(2), 0.5}, Frames(0.6));
    clip.Add({Blobs(2)}, Frames(2.0));
    const ShotFeatures features = clip.Feed();
    const ShotResult r = ShotDecider().Decide(features);
    ASSERT_EQ(r.cuts.size(), 2u);
    const double expected[] = {2.0, 2.6};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(r.cuts[i].kind, CutKind::Hard) << i;
        EXPECT_NEAR(ToSeconds(r.cuts[i].time), expected[i], 1e-6) << i;
    }
    ShotOptions unlimited;
    unlimited.gradualMaxStep = 1.0;
    const ShotResult swallowed = ShotDecider(unlimited).Decide(clip.Feed(unlimited));
    ASSERT_EQ(swallowed.cuts.size(), 1u);
    EXPECT_EQ(swallowed.cuts[0].kind, CutKind::Dissolve);
}

// A minute of hard cuts and dissolves: the feed tests a few seconds at a
// time, and every cut is found once wherever it falls, with the ids of the
// scenes returning.
TEST(ShotDecider, EveryCutOfALongClipIsFoundOnce) {
    Clip clip;
    std::vector<double> expected;
    for (int shot = 0; shot < 24; ++shot) {
        const Scene scene = Blobs(1 + shot % 4);
        if (shot % 3 == 2) {
            clip.Mix(Blobs(1 + (shot - 1) % 4), scene, Frames(1.0));
            expected.push_back((clip.Count() - Frames(0.5)) / kRate);
        } else if (shot > 0) {
            expected.push_back(clip.Count() / kRate);
        }
        clip.Add({scene}, Frames(2.3) + shot % 5);
    }
    const ShotResult r = Decide(clip);
    ASSERT_EQ(r.cuts.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(r.cuts[i].kind, i % 3 == 1 ? CutKind::Dissolve : CutKind::Hard) << i;
        EXPECT_NEAR(ToSeconds(r.cuts[i].time), expected[i], 0.1) << i;
    }
    ExpectCovering(r, clip);
    for (size_t i = 0; i < r.shots.size(); ++i) EXPECT_EQ(r.shots[i].id, int(i % 4)) << i;
}

TEST(ShotDecider, FlashesAreNoCuts) {
    for (int length : {1, 2, 4}) {
        Clip clip;
        clip.Add({Blobs(1)}, Frames(2.0));
        clip.Add({Blobs(1), nullptr, 0.0, 1.8}, length);
        clip.Add({Blobs(1)}, Frames(2.0));
        const ShotResult r = Decide(clip);
        EXPECT_TRUE(r.cuts.empty()) << length << " bright frames";
        ExpectCovering(r, clip);
    }
}

// A dim flat shot is a shot, not a black run, also with a flash inside.
TEST(ShotDecider, DarkShotIsNoBlackRun) {
    const Scene dim = [](double, double, double) { return Yuv{27, 132, 124}; };
    Clip clip;
    clip.Add({Blobs(1)}, Frames(2.0));
    clip.Add({dim}, Frames(1.4));
    clip.Add({dim, nullptr, 0.0, 7.0}, 1);
    clip.Add({dim}, Frames(1.4) - 1);
    clip.Add({Blobs(2)}, Frames(2.0));
    const ShotResult r = Decide(clip);
    ASSERT_EQ(r.cuts.size(), 2u);
    EXPECT_NEAR(ToSeconds(r.cuts[0].time), 2.0, 1e-6);
    EXPECT_NEAR(ToSeconds(r.cuts[1].time), 4.8, 1e-6);
}

// A flat shot changing its colour fast crosses from one bin of the colour
// histogram into the next every few pictures; where it stops, its colours
// stop changing at a crossing, which is no cut.
TEST(ShotDecider, FlatShotChangingColourIsNoCut) {
    const double start = 2.0;
    const Scene flat = [start](double, double, double t) {
        const double steps = std::min(10.0, std::max(0.0, std::round((t - start) * kRate)));
        return Yuv{120, 128, 100 + 10 * steps};  // crosses a bin's edge at its last step
    };
    Clip clip;
    clip.Add({Blobs(1)}, Frames(start));
    clip.Add({flat}, Frames(2.0));
    const ShotResult r = Decide(clip);
    ASSERT_EQ(r.cuts.size(), 1u);
    EXPECT_NEAR(ToSeconds(r.cuts[0].time), start, 1e-6);
}

// The light rising over a second, with a ripple passing halfway: every
// picture lies near the line from the first to the last, but the middle
// ones have more contrast than a mixture of the two can have. No cut.
TEST(ShotDecider, ChangeThroughMoreContrastIsNoDissolve) {
    const Scene blobs = Blobs(1);
    const double from = 2.0, seconds = 1.0;
    const Scene rising = [=](double x, double y, double t) {
        const double s = std::min(1.0, std::max(0.0, (t - from) / seconds));
        const Yuv p = blobs(x, y, t);
        return Yuv{p.y - 30 + 60 * s + 4 * s * (1 - s) * 18 * std::sin(x / 5.0), p.u, p.v};
    };
    Clip clip;
    clip.Add({rising}, Frames(from + seconds + 2.0));
    const ShotResult r = Decide(clip);
    EXPECT_TRUE(r.cuts.empty());
    ExpectCovering(r, clip);
}

// A strip at the edge of the picture changing at once (new content panned
// in, a caption) changes the mean enough for a cut, but no new shot begins.
TEST(ShotDecider, ChangeOfAStripIsNoCut) {
    const Scene blobs = Blobs(1);
    const Scene strip = [blobs](double x, double y, double t) {
        return x >= kWidth - 12 && t >= 2.0 ? Yuv{235, 60, 200} : blobs(x, y, t);
    };
    Clip clip;
    clip.Add({strip}, Frames(4.0));
    EXPECT_TRUE(ShotDecider().Decide(clip.Feed()).cuts.empty());
    ShotOptions anywhere;
    anywhere.cutConcentration = 1.0;
    EXPECT_EQ(ShotDecider(anywhere).Decide(clip.Feed(anywhere)).cuts.size(), 1u);
}

TEST(ShotDecider, CameraMotionIsNoCut) {
    for (double speed : {40.0, 150.0, 400.0}) {  // pixels a second of a 192 wide picture
        Clip clip;
        clip.Add({Blobs(3, speed)}, Frames(4.0));
        const ShotResult r = Decide(clip);
        EXPECT_TRUE(r.cuts.empty()) << speed;
        ExpectCovering(r, clip);
    }
    // zooms in by a share of the picture a second, about its centre
    for (double rate : {0.1, 0.3}) {
        const Scene blobs = Blobs(3);
        const Scene zoom = [=](double x, double y, double t) {
            const double f = 1.0 / (1.0 + rate * t);
            return blobs(kWidth / 2 + (x - kWidth / 2) * f, kHeight / 2 + (y - kHeight / 2) * f, 0.0);
        };
        Clip clip;
        clip.Add({zoom}, Frames(4.0));
        const ShotResult r = Decide(clip);
        EXPECT_TRUE(r.cuts.empty()) << "zoom " << rate;
    }
    // a fast pan over colour bars turning back: where it turns, the colour
    // edges move by less than a block
    for (double span : {61.0, 67.0, 73.0}) {
        Clip clip;
        clip.Add({Bars(300.0, span)}, Frames(4.0));
        const ShotResult r = Decide(clip);
        EXPECT_TRUE(r.cuts.empty()) << "bars turning every " << span << " pixels";
    }
    // a slow pan over waves longer than the picture: its steps are too
    // small to tell apart from noise, and over the length of a mixture it
    // goes further than a quarter of the picture
    for (const auto& [speed, wave] : {std::pair{50.0, 800.0}, std::pair{70.0, 700.0}}) {
        const Scene smooth = [=](double x, double y, double t) {
            x += speed * t;
            return Yuv{120 + 80 * std::sin(2 * M_PI * x / wave) + 0.2 * y, 128 + 40 * std::cos(2 * M_PI * x / wave), 140};
        };
        Clip clip;
        clip.Add({smooth}, Frames(8.0));
        EXPECT_TRUE(Decide(clip).cuts.empty()) << "pan of " << speed << " pixels a second over waves of " << wave;
    }
    // a box of fine texture that scrolls as it goes (no shift matches the
    // luma) between strips of colour, the camera swinging slowly to and fro
    // over all: only the colour follows the camera
    for (double swing : {35.0, 36.0}) {  // pixels either way
        const Scene box = [=](double x, double y, double t) {
            x += swing * (1 + std::sin(2 * M_PI * t / 5.0));
            y += 0.5 * swing * (1 + std::cos(2 * M_PI * t / 6.5));
            if (x > 80 && x < 160 && y > 30 && y < 90) {
                const int cx = int(std::floor(x / 3)), cy = int(std::floor(y / 3 + 25 * t));
                return Yuv{Grain(cx, cy, 0) > 0 ? 193.0 : 40.0, 170, 190};
            }
            if (x < 30) return Yuv{40, 200, 110};
            if (x > 200) return Yuv{210, 40, 150};
            return Yuv{150, 140, 90};
        };
        Clip clip;
        clip.Add({box}, Frames(8.0));
        EXPECT_TRUE(Decide(clip).cuts.empty()) << "texture swinging by " << swing << " pixels";
    }
    // a pan over a fine random texture that jerks for one picture by more
    // than the shift search reaches: a change that no shift explains, but
    // the plain change is the pan's
    for (double jerk : {30.0, 40.0, 50.0}) {
        const Scene fine = [=](double x, double y, double t) {
            x += 200.0 * t + (t >= 2.0 ? jerk : 0.0);
            const int cx = int(std::floor(x / 7)), cy = int(std::floor(y / 7));
            return Yuv{60 + 20 * (Grain(cx, cy, 0) + 3), 128 + 8 * Grain(cx, cy, 1), 128 + 8 * Grain(cx, cy, 2)};
        };
        Clip clip;
        clip.Add({fine}, Frames(4.0));
        const ShotFeatures features = clip.Feed();
        EXPECT_TRUE(ShotDecider().Decide(features).cuts.empty()) << "jerk of " << jerk << " pixels";
        ShotOptions shiftedOnly;
        shiftedOnly.cutPlainRatio = 0.0;
        EXPECT_EQ(ShotDecider(shiftedOnly).Decide(clip.Feed(shiftedOnly)).cuts.size(), 1u) << "jerk of " << jerk << " pixels";
    }
}

TEST(ShotDecider, ReturningShotsKeepTheirId) {
    Clip clip;
    clip.Add({Blobs(1, 10.0)}, Frames(2.0));  // slow pan, continued when it returns
    clip.Add({Blobs(2)}, Frames(1.5));
    clip.Add({Blobs(1, 10.0)}, Frames(1.5));
    clip.Mix(Blobs(1, 10.0), Blobs(3), Frames(1.0));
    clip.Add({Blobs(3)}, Frames(1.5));
    clip.Add({Blobs(2)}, Frames(2.0));
    const ShotResult r = Decide(clip);
    ASSERT_EQ(r.shots.size(), 5u);
    std::vector<int> ids;
    for (const Shot& s : r.shots) ids.push_back(s.id);
    EXPECT_EQ(ids, (std::vector<int>{0, 1, 0, 2, 1}));
}

// A shot that pans returns further on its way: its key pictures lie a few
// blocks apart from those of its first time, more than the one block that
// a still set-up may move.
TEST(ShotDecider, PanningShotReturnsFurtherOnItsWay) {
    Clip clip;
    clip.Add({Blobs(1, 16.0)}, Frames(2.0));
    clip.Add({Blobs(2)}, Frames(1.5));
    clip.Add({Blobs(1, 16.0)}, Frames(1.5));
    const ShotFeatures features = clip.Feed();
    auto ids = [&](const ShotOptions& options) {
        std::vector<int> out;
        for (const Shot& s : ShotDecider(options).Decide(features).shots) out.push_back(s.id);
        return out;
    };
    EXPECT_EQ(ids(ShotOptions{}), (std::vector<int>{0, 1, 0}));
    ShotOptions still;
    still.sameShotShift = 0.0;
    const std::vector<int> apart = ids(still);
    ASSERT_EQ(apart.size(), 3u);
    EXPECT_NE(apart[2], 0);
}

// A fast pan across a scene passes the framing of a still shot of it: a
// key picture or two match that shot, but a camera moving at most of its
// keys is no return of one that holds still.
TEST(ShotDecider, FastPanIsNoReturnOfTheStillShotItPasses) {
    const Scene still = Blobs(4);
    const Scene pan = [=](double x, double y, double t) { return still(x + 225.0 * (t - 4.5), y, 0.0); };
    Clip clip;
    clip.Add({still}, Frames(2.0));
    clip.Add({Blobs(5)}, Frames(1.5));
    clip.Add({pan}, Frames(2.0));  // at the still framing halfway, 4.5 s in
    clip.Add({still}, Frames(1.5));
    const ShotFeatures features = clip.Feed();
    auto ids = [&](const ShotOptions& options) {
        std::vector<int> out;
        for (const Shot& s : ShotDecider(options).Decide(features).shots) out.push_back(s.id);
        return out;
    };
    EXPECT_EQ(ids(ShotOptions{}), (std::vector<int>{0, 1, 2, 0}));
    ShotOptions anyMotion;
    anyMotion.sameShotMovingShare = 0.0;
    EXPECT_EQ(ids(anyMotion), (std::vector<int>{0, 1, 0, 0}));
}

// A shot that holds two set-ups (a mixture too slow to be a cut) matches a
// later shot of one of them on its closest key pair alone; asking for a
// share of the keys of both keeps them apart.
TEST(ShotDecider, ShareOfMatchingKeysKeepsAMergedShotApart) {
    Clip clip;
    clip.Add({Blobs(1)}, Frames(2.0));
    clip.Mix(Blobs(1), Blobs(2), Frames(5.0));
    clip.Add({Blobs(2)}, Frames(2.0));
    clip.Add({Blobs(3)}, Frames(2.0));
    clip.Add({Blobs(1)}, Frames(2.0));
    const ShotFeatures features = clip.Feed();
    const ShotResult closest = ShotDecider().Decide(features);
    ShotOptions o;
    o.sameShotKeyShare = 0.6;
    const ShotResult shared = ShotDecider(o).Decide(features);
    ASSERT_EQ(closest.shots.size(), 3u);
    ASSERT_EQ(shared.shots.size(), 3u);
    EXPECT_EQ(closest.shots[2].id, closest.shots[0].id);
    EXPECT_NE(shared.shots[2].id, shared.shots[0].id);
}

// A shot that holds two set-ups (a mixture too slow to be a cut) takes the
// id of the first; a later shot of the second set-up does not join that id
// through it. When that shot is the first of its id, the first later shot
// that matches one end of it only shows which set-up the id is.
TEST(ShotDecider, MergedShotDoesNotCarryItsIdToItsSecondSetUp) {
    struct Case {
        const char* name;
        bool mergedFirst;
        std::vector<int> ids, chainedIds;
    } cases[] = {
        {"merged later", false, {0, 1, 0, 1, 2}, {0, 1, 0, 1, 0}},
        {"merged first", true, {0, 1, 0, 1, 2}, {0, 1, 0, 1, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Clip clip;
        if (!k.mergedFirst) {
            clip.Add({Blobs(1)}, Frames(2.0));
            clip.Add({Blobs(3)}, Frames(2.0));
        }
        clip.Add({Blobs(1)}, Frames(k.mergedFirst ? 2.0 : 1.0));
        clip.Mix(Blobs(1), Blobs(2), Frames(5.0));
        clip.Add({Blobs(2)}, Frames(4.0));
        clip.Add({Blobs(3)}, Frames(2.0));
        if (k.mergedFirst) {
            clip.Add({Blobs(1)}, Frames(2.0));
            clip.Add({Blobs(3)}, Frames(2.0));
        }
        clip.Add({Blobs(2)}, Frames(2.0));
        const ShotFeatures features = clip.Feed();
        ShotOptions chained;
        chained.sameShotMemberShare = 0.0;
        const ShotResult r = ShotDecider().Decide(features);
        const ShotResult c = ShotDecider(chained).Decide(features);
        std::vector<int> ids, chainedIds;
        for (const Shot& s : r.shots) ids.push_back(s.id);
        for (const Shot& s : c.shots) chainedIds.push_back(s.id);
        EXPECT_EQ(ids, k.ids);
        EXPECT_EQ(chainedIds, k.chainedIds);
    }
}

// A shot left without key pictures of its own (transitions on both sides
// cover it) has nothing to compare: it takes a new id, not that of the
// picture of a neighbour nearest to it.
TEST(ShotDecider, ShotWithoutKeyPicturesTakesNoNeighboursId) {
    std::vector<CutCandidate> cuts;
    for (size_t frame : {100, 130}) {
        CutCandidate c;
        c.frame = c.zoneStart = c.zoneEnd = frame;
        c.strength = 10.0;
        cuts.push_back(c);
    }
    ShotFeatures features = WithCandidates(250, cuts);
    for (size_t frame : {20, 40, 60, 80, 150, 170, 190}) {
        KeyPicture k;
        k.frame = frame;
        for (int i = 0; i < KeyPicture::kBlocks; ++i) {
            k.y[i] = uint8_t(40 + (i * 37) % 150);
            k.u[i] = 110;
            k.v[i] = 140;
        }
        features.keys.push_back(k);
    }
    const ShotResult r = ShotDecider().Decide(features);
    ASSERT_EQ(r.shots.size(), 3u);
    EXPECT_EQ(r.shots[0].id, 0);
    EXPECT_EQ(r.shots[1].id, 1);
    EXPECT_EQ(r.shots[2].id, 0);
}

// The same layout in other colours is another set-up.
TEST(ShotDecider, SimilarColourOrLayoutAloneIsNoReturn) {
    const Scene a = Blobs(1);
    const Scene recoloured = [a](double x, double y, double t) {
        Yuv p = a(x, y, t);
        return Yuv{p.y, 256 - p.u, 256 - p.v};
    };
    Clip clip;
    clip.Add({a}, Frames(2.0));
    clip.Add({Blobs(2)}, Frames(2.0));
    clip.Add({recoloured}, Frames(2.0));
    const ShotResult r = Decide(clip);
    ASSERT_EQ(r.shots.size(), 3u);
    EXPECT_NE(r.shots[2].id, r.shots[0].id);
}

// Flat pictures have only their colour: a flat shot returns on the same
// colour, and another flat colour a few levels away is another set-up.
TEST(ShotDecider, FlatShotsReturnOnTheirColourAlone) {
    const auto flat = [](Yuv c) { return Scene([c](double, double, double) { return c; }); };
    // The first colour again at the end, flat or ramping across the
    // picture: by 16 levels (a block spread of about 4.5, above the flat
    // one's 3) it is still the first set-up, by 70 it has a layout.
    const auto ramp = [](double levels) {
        return Scene([levels](double x, double, double) { return Yuv{120 + levels * (x / kWidth - 0.5), 123, 184}; });
    };
    const std::pair<double, int> ends[] = {{0.0, 0}, {16.0, 0}, {70.0, 4}};
    for (const auto& [levels, id] : ends) {
        SCOPED_TRACE(levels);
        Clip clip;
        clip.Add({flat({120, 123, 184})}, Frames(2.0));
        clip.Add({Blobs(2)}, Frames(2.0));
        clip.Add({flat({115, 118, 196})}, Frames(2.0));
        clip.Add({Blobs(3)}, Frames(2.0));
        clip.Add({ramp(levels)}, Frames(2.0));
        const ShotResult r = Decide(clip);
        std::vector<int> ids;
        for (const Shot& s : r.shots) ids.push_back(s.id);
        EXPECT_EQ(ids, (std::vector<int>{0, 1, 2, 3, id}));
    }
}

}  // namespace
}  // namespace vorn::analysis
