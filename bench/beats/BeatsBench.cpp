// The beat and tempo stage over ten minutes of 48 kHz and 44.1 kHz stereo
// drum-like audio (a click with a decaying noise tail every beat over a soft
// noise bed), fed in blocks as a decoder hands them over: the feed and the
// decision each, and both together. Reports the multiple of real time, and
// the bytes the feed keeps per hour.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "analysis/beats/OnsetFeed.h"
#include "analysis/beats/TempoTracker.h"

namespace {

using namespace vorn::analysis;

constexpr double kSeconds = 600.0;
constexpr size_t kBlockFrames = 1024;

std::vector<int16_t> Music(int rate) {
    const size_t frames = static_cast<size_t>(kSeconds * rate);
    std::vector<int16_t> pcm(2 * frames);
    uint32_t state = 1;
    const double beat = 60.0 / 123.0;
    for (size_t i = 0; i < frames; ++i) {
        state = state * 1664525u + 1013904223u;
        const double noise = static_cast<double>(state >> 8) / 8388608.0 - 1.0;
        const double sincebeat = std::fmod(static_cast<double>(i) / rate, beat);
        const double level = 300.0 + 12000.0 * std::exp(-sincebeat / 0.03);
        pcm[2 * i] = pcm[2 * i + 1] = static_cast<int16_t>(level * noise);
    }
    return pcm;
}

void Feed(beats::OnsetFeed& feed, const std::vector<int16_t>& pcm, int rate) {
    const size_t frames = pcm.size() / 2;
    for (size_t at = 0; at < frames; at += kBlockFrames) {
        AudioBlock block;
        block.pcm = pcm.data() + 2 * at;
        block.frames = std::min(kBlockFrames, frames - at);
        block.channels = 2;
        block.sampleRate = rate;
        block.start = static_cast<Hns>(at) * kHnsPerSecond / rate;
        feed.Add(block);
    }
}

void RealTime(benchmark::State& state) {
    state.counters["realtime_multiple"] =
        benchmark::Counter(kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_BeatsFeedTenMinutes(benchmark::State& state) {
    const int rate = static_cast<int>(state.range(0));
    const std::vector<int16_t> pcm = Music(rate);
    size_t retained = 0;
    for (auto _ : state) {
        beats::OnsetFeed feed{beats::BeatOptions{}};
        Feed(feed, pcm, rate);
        benchmark::DoNotOptimize(feed.Features().flux.data());
        retained = feed.Features().RetainedBytes();
    }
    // what the feed keeps until the decision, per hour of audio
    state.counters["kept_MB_per_hour"] = static_cast<double>(retained) * 3600.0 / kSeconds / 1e6;
    RealTime(state);
}
BENCHMARK(BM_BeatsFeedTenMinutes)->Arg(44100)->Arg(48000)->Unit(benchmark::kMillisecond);

void BM_BeatsTrackTenMinutes(benchmark::State& state) {
    const int rate = static_cast<int>(state.range(0));
    beats::OnsetFeed feed{beats::BeatOptions{}};
    Feed(feed, Music(rate), rate);
    const beats::TempoTracker tracker{beats::BeatOptions{}};
    size_t count = 0;
    for (auto _ : state) {
        const beats::BeatResult result = tracker.Track(feed.Features());
        count = result.beats.size();
        benchmark::DoNotOptimize(result.beats.data());
    }
    state.counters["beats"] = static_cast<double>(count);
    RealTime(state);
}
BENCHMARK(BM_BeatsTrackTenMinutes)->Arg(44100)->Arg(48000)->Unit(benchmark::kMillisecond);

void BM_BeatsStageTenMinutes(benchmark::State& state) {
    const int rate = static_cast<int>(state.range(0));
    const std::vector<int16_t> pcm = Music(rate);
    const beats::TempoTracker tracker{beats::BeatOptions{}};
    for (auto _ : state) {
        beats::OnsetFeed feed{beats::BeatOptions{}};
        Feed(feed, pcm, rate);
        const beats::BeatResult result = tracker.Track(feed.Features());
        benchmark::DoNotOptimize(result.beats.data());
    }
    RealTime(state);
}
BENCHMARK(BM_BeatsStageTenMinutes)->Arg(44100)->Arg(48000)->Unit(benchmark::kMillisecond);

}  // namespace
