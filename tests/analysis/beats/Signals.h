// Test signals of the beat stage, synthesised in code, and a helper that runs
// the stage over them.
#ifndef VORN_TESTS_ANALYSIS_BEATS_SIGNALS_H
#define VORN_TESTS_ANALYSIS_BEATS_SIGNALS_H

#include <cmath>
#include <cstdint>
#include <vector>

#include "analysis/beats/OnsetFeed.h"
#include "analysis/beats/TempoTracker.h"

namespace vorn::analysis::beats::test {

struct Pcm {
    int rate = 44100;
    int channels = 2;
    std::vector<int16_t> samples;  // interleaved
    size_t Frames() const { return samples.size() / static_cast<size_t>(channels); }
};

inline uint32_t NextNoise(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state;
}
inline double Noise(uint32_t& state) { return static_cast<double>(NextNoise(state) >> 8) / 8388608.0 - 1.0; }

// Silence of the given length.
inline Pcm Silence(double seconds, int rate = 44100, int channels = 2) {
    Pcm pcm{rate, channels, {}};
    pcm.samples.assign(static_cast<size_t>(seconds * rate) * static_cast<size_t>(channels), 0);
    return pcm;
}

// Clicks (noise bursts decaying in about 20 ms) at the given times, over a
// bed of quiet noise (amplitude bedLevel of full scale); gains, when given,
// scale each click (1: the default loudness).
inline Pcm Clicks(const std::vector<double>& times, double seconds, int rate = 44100, int channels = 2,
                  double bedLevel = 0.003, const std::vector<double>& gains = {}) {
    Pcm pcm = Silence(seconds, rate, channels);
    uint32_t state = 7;
    size_t next = 0;
    double lastClick = -1.0;
    for (size_t i = 0; i < pcm.Frames(); ++i) {
        const double t = static_cast<double>(i) / rate;
        while (next < times.size() && times[next] <= t) lastClick = times[next++];
        double level = bedLevel;
        if (lastClick >= 0.0) {
            const double gain = next - 1 < gains.size() ? gains[next - 1] : 1.0;
            level += 0.5 * gain * std::exp(-(t - lastClick) / 0.02);
        }
        const auto value = static_cast<int16_t>(std::lround(32767.0 * level * Noise(state)));
        for (int c = 0; c < channels; ++c) pcm.samples[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] = value;
    }
    return pcm;
}

// Click times from start to end at a tempo going linearly from bpmStart to
// bpmEnd over that stretch (the tempo is taken at each click).
inline std::vector<double> ClickTimes(double start, double end, double bpmStart, double bpmEnd) {
    std::vector<double> times;
    for (double t = start; t < end;) {
        times.push_back(t);
        t += 60.0 / (bpmStart + (bpmEnd - bpmStart) * (t - start) / (end - start));
    }
    return times;
}

// The onset features of pcm, fed in blocks of blockFrames.
inline OnsetFeatures Feed(const Pcm& pcm, const BeatOptions& options = {}, size_t blockFrames = 1000) {
    OnsetFeed feed(options);
    for (size_t at = 0; at < pcm.Frames(); at += blockFrames) {
        AudioBlock block;
        block.pcm = pcm.samples.data() + at * static_cast<size_t>(pcm.channels);
        block.frames = std::min(blockFrames, pcm.Frames() - at);
        block.channels = pcm.channels;
        block.sampleRate = pcm.rate;
        block.start = static_cast<Hns>(at) * kHnsPerSecond / pcm.rate;
        feed.Add(block);
    }
    return feed.Features();
}

// Feeds pcm in blocks of blockFrames and tracks.
inline BeatResult Track(const Pcm& pcm, const BeatOptions& options = {}, const DetectorResult* detector = nullptr,
                      size_t blockFrames = 1000) {
    return TempoTracker(options).Track(Feed(pcm, options, blockFrames), detector);
}

// The reported tempo at time t (seconds); 0 where no segment covers it.
inline double TempoAt(const BeatResult& result, double t) {
    for (const TempoSegment& s : result.tempo) {
        const double a = ToSeconds(s.start);
        const double b = ToSeconds(s.end);
        if (t >= a && t <= b) return s.bpmStart + (s.bpmEnd - s.bpmStart) * (t - a) / std::max(1e-9, b - a);
    }
    return 0.0;
}

// Share of the true times matched one to one by a reported beat within tolerance.
inline double MatchedShare(const std::vector<double>& truth, const std::vector<BeatEvent>& beats, double tolerance) {
    if (truth.empty()) return 0.0;
    size_t matched = 0;
    size_t j = 0;
    for (double t : truth) {
        while (j < beats.size() && ToSeconds(beats[j].time) < t - tolerance) ++j;
        if (j < beats.size() && std::fabs(ToSeconds(beats[j].time) - t) <= tolerance) {
            ++matched;
            ++j;
        }
    }
    return static_cast<double>(matched) / static_cast<double>(truth.size());
}

}  // namespace vorn::analysis::beats::test

#endif
