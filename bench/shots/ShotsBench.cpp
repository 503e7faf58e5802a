// The cut and shot stage over a ten-minute 720 x 576 recording at 25
// pictures a second: shots of three seconds from six scenes, every other
// one panning, with hard cuts between them. The pictures are windows into
// larger canvases (motion without drawing), so the figures are the stage's
// own: feed, decision, and both together (the budget is well under 1 s).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "analysis/shots/ShotDecider.h"
#include "analysis/shots/ShotFeed.h"

namespace {

using namespace vorn::analysis;

// Both sides are even, so the chroma planes are exactly half as wide and half as high.
constexpr int kWidth = 720, kHeight = 576, kRate = 25;
// The canvas leaves 360 columns and 144 rows beyond the picture for the pans to move in.
constexpr int kCanvasWidth = 1080, kCanvasHeight = 720;
// 15,000 pictures; at 75 a shot that makes 200 shots with 199 changes of scene between them.
constexpr int kPictures = 10 * 60 * kRate;
constexpr int kShotPictures = 3 * kRate;
constexpr int kScenes = 6;

struct Canvas {
    std::vector<uint8_t> y, u, v;
};

// Drawn once, on the first call, and kept until the program ends, so the plane pointers that
// PictureAt hands out stay valid.
const std::vector<Canvas>& Canvases() {
    static const std::vector<Canvas> canvases = [] {
        std::vector<Canvas> all(kScenes);
        for (int s = 0; s < kScenes; ++s) {
            Canvas& c = all[s];
            c.y.resize(size_t(kCanvasWidth) * kCanvasHeight);
            c.u.resize(size_t(kCanvasWidth / 2) * (kCanvasHeight / 2));
            c.v.resize(c.u.size());
            // The scene number changes both wave lengths and phases, so neighbouring shots differ
            // in layout as well as in colour.
            const double a = 0.01 + 0.004 * s, b = 0.013 + 0.003 * s;
            for (int y = 0; y < kCanvasHeight; ++y) {
                for (int x = 0; x < kCanvasWidth; ++x) {
                    // The waves add up to at most 80 either way, so luma stays within 40 to 200
                    // and the cast cannot wrap.
                    const double value = 120 + 60 * std::sin(a * x + s) * std::cos(b * y - s) + 20 * std::sin(0.05 * (x + y));
                    c.y[size_t(y) * kCanvasWidth + x] = uint8_t(value);
                }
            }
            for (int y = 0; y < kCanvasHeight / 2; ++y) {
                for (int x = 0; x < kCanvasWidth / 2; ++x) {
                    c.u[size_t(y) * (kCanvasWidth / 2) + x] = uint8_t(128 + 40 * std::sin(0.02 * x + 1.3 * s));
                    c.v[size_t(y) * (kCanvasWidth / 2) + x] = uint8_t(128 + 40 * std::cos(0.03 * y + 2.1 * s));
                }
            }
        }
        return all;
    }();
    return canvases;
}

Picture PictureAt(int index) {
    const int shot = index / kShotPictures, within = index % kShotPictures;
    const Canvas& c = Canvases()[shot % kScenes];
    // every other shot pans across the canvas, 4 pixels a picture
    const int x = shot % 2 ? (within * 4) % (kCanvasWidth - kWidth) / 2 * 2 : 100;
    // Dividing and multiplying by 2 keeps the offsets even, so luma and chroma windows stay
    // aligned. Picture 115 is number 40 of shot 1: x = 160, y = 80, and the chroma window starts
    // at 80, 40.
    const int y = shot % 2 ? (within * 2) % (kCanvasHeight - kHeight) / 2 * 2 : 60;
    Picture p;
    p.y = c.y.data() + size_t(y) * kCanvasWidth + x;
    p.u = c.u.data() + size_t(y / 2) * (kCanvasWidth / 2) + x / 2;
    p.v = c.v.data() + size_t(y / 2) * (kCanvasWidth / 2) + x / 2;
    p.width = kWidth;
    p.height = kHeight;
    // The strides are the canvas's, not the picture's: a row of the window is followed by the rest
    // of its canvas row.
    p.yStride = kCanvasWidth;
    p.chromaStride = kCanvasWidth / 2;
    p.start = FromSeconds(double(index) / kRate);
    // The same formula as the next picture's start, so the pictures meet without gaps.
    p.stop = FromSeconds(double(index + 1) / kRate);
    return p;
}

ShotFeatures FeedAll() {
    ShotFeed feed;
    for (int i = 0; i < kPictures; ++i) feed.Add(PictureAt(i));
    return feed.Take();
}

void BM_ShotFeedTenMinutes(benchmark::State& state) {
    // Draws the canvases ahead of the timed loop.
    Canvases();
    for (auto _ : state) {
        ShotFeatures features = FeedAll();
        benchmark::DoNotOptimize(features.stats.data());
    }
    state.SetItemsProcessed(state.iterations() * kPictures);
}
BENCHMARK(BM_ShotFeedTenMinutes)->Unit(benchmark::kMillisecond);

void BM_ShotDecideTenMinutes(benchmark::State& state) {
    // The feed runs once outside the loop, so only the decision is timed.
    const ShotFeatures features = FeedAll();
    const ShotDecider decider;
    // Taken from the last pass, to be held against the 199 changes of scene.
    size_t cuts = 0;
    for (auto _ : state) {
        const ShotResult result = decider.Decide(features);
        cuts = result.cuts.size();
        benchmark::DoNotOptimize(result.shots.data());
    }
    state.counters["cuts"] = double(cuts);
}
BENCHMARK(BM_ShotDecideTenMinutes)->Unit(benchmark::kMillisecond);

void BM_ShotFeedAndDecideTenMinutes(benchmark::State& state) {
    Canvases();
    const ShotDecider decider;
    for (auto _ : state) {
        const ShotResult result = decider.Decide(FeedAll());
        benchmark::DoNotOptimize(result.shots.data());
    }
}
BENCHMARK(BM_ShotFeedAndDecideTenMinutes)->Unit(benchmark::kMillisecond);

}  // namespace
