// Cost of the break stage on ten minutes of 720 x 576 pictures at 25 fps and
// 48 kHz stereo audio: the evidence collector over every picture and audio
// block, and the judgement over the collected records.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "analysis/breaks/BreakJudge.h"
#include "analysis/breaks/EvidenceCollector.h"

using namespace vorn::analysis;
using namespace vorn::analysis::breaks;

namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 576;
constexpr int kFps = 25;
constexpr int kSeconds = 600;
constexpr int kRate = 48000;
constexpr int kChannels = 2;
constexpr size_t kBlockFrames = 1024;

struct Material {
    std::vector<std::vector<uint8_t>> lumas;  // a few pictures, cycled
    std::vector<uint8_t> chroma;
    std::vector<int16_t> pcm;  // one second, cycled
};

const Material& Make() {
    // A static local is built once, on the first call, and both benchmarks then share it. They
    // call Make before their timed loops, so building it is not measured.
    static const Material m = [] {
        Material m;
        // The fixed seed gives the same pictures in each run, so timings can be compared.
        std::mt19937 random(7);
        for (int k = 0; k < 8; ++k) {
            std::vector<uint8_t> y(static_cast<size_t>(kWidth) * kHeight);
            // The pattern stays between 40 and 219, and its slope down the rows grows with k, so
            // the pictures differ from one another.
            for (int r = 0; r < kHeight; ++r)
                for (int c = 0; c < kWidth; ++c)
                    y[static_cast<size_t>(r) * kWidth + c] = static_cast<uint8_t>(40 + (r * (k + 1) + c * 3 + random() % 16) % 180);
            if (k == 7) std::fill(y.begin(), y.end(), 16);  // a black picture
            m.lumas.push_back(std::move(y));
        }
        // 128 is neutral chroma, and one plane serves as both U and V.
        m.chroma.assign(static_cast<size_t>(kWidth / 2) * (kHeight / 2), 128);
        m.pcm.resize(static_cast<size_t>(kRate) * kChannels);
        for (int i = 0; i < kRate; ++i)
            m.pcm[2 * i] = m.pcm[2 * i + 1] = static_cast<int16_t>(8000 * std::sin(2 * 3.14159265 * 440.0 * i / kRate));
        return m;
    }();
    return m;
}

BreakEvidence Collect(const Material& m) {
    EvidenceCollector collector;
    for (int i = 0; i < kSeconds * kFps; ++i) {
        Picture p;
        // Each picture is held for 50 frames, or 2 s, and the eight repeat every 16 s. The black
        // one covers frames 350 to 399 of each round of 400.
        p.y = m.lumas[static_cast<size_t>(i / 50) % m.lumas.size()].data();
        p.u = p.v = m.chroma.data();
        p.width = kWidth;
        p.height = kHeight;
        p.yStride = kWidth;
        p.chromaStride = kWidth / 2;
        p.start = static_cast<Hns>(i) * kHnsPerSecond / kFps;
        p.stop = static_cast<Hns>(i + 1) * kHnsPerSecond / kFps;
        collector.Add(p);
    }
    const int64_t total = static_cast<int64_t>(kSeconds) * kRate;
    for (int64_t f = 0; f < total; f += kBlockFrames) {
        AudioBlock b;
        // The modulus leaves room for a full block: the offset is at most 46975, and 1024 frames
        // more still end within the 48000 stored.
        b.pcm = m.pcm.data() + static_cast<size_t>(f % (kRate - kBlockFrames)) * kChannels;
        b.frames = kBlockFrames;
        b.channels = kChannels;
        b.sampleRate = kRate;
        b.start = f * kHnsPerSecond / kRate;
        collector.Add(b);
    }
    return collector.Finish();
}

void BM_CollectTenMinutes(benchmark::State& state) {
    const Material& m = Make();
    for (auto _ : state) benchmark::DoNotOptimize(Collect(m));
}
BENCHMARK(BM_CollectTenMinutes)->Unit(benchmark::kMillisecond);

void BM_JudgeTenMinutes(benchmark::State& state) {
    // Collected once outside the loop, so only the judgement is timed.
    const BreakEvidence evidence = Collect(Make());
    const BreakJudge judge;
    for (auto _ : state) benchmark::DoNotOptimize(judge.Judge(evidence));
}
BENCHMARK(BM_JudgeTenMinutes)->Unit(benchmark::kMillisecond);

}  // namespace
