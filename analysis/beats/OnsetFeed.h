// The feed of the beat and tempo stage: reduces decoded audio, block by block
// in time order, to an onset-strength envelope (spectral flux of log band
// levels of the mono mix at a reduced rate) and a level per frame.
#ifndef VORN_ANALYSIS_BEATS_ONSETFEED_H
#define VORN_ANALYSIS_BEATS_ONSETFEED_H

#include <complex>
#include <cstdint>
#include <vector>

#include "analysis/Records.h"
#include "analysis/beats/BeatOptions.h"
#include "analysis/beats/RealFft.h"

namespace vorn::analysis::beats {

// Compact per-frame features: frame i lies at origin + i / frameRate seconds
// (the centre of its transform frame). Each frame keeps four bytes, in fixed
// point: the flux in steps of kFluxStepDb up to about 1000 dB, the level in
// steps of kLevelStepDb from about -128 to 0 dB (levels are at most 0 dB).
struct OnsetFeatures {
    static constexpr float kFluxStepDb = 1.0f / 64.0f;
    static constexpr float kLevelStepDb = 1.0f / 256.0f;

    Hns origin = 0;
    double frameRate = 0.0;
    std::vector<uint16_t> flux;   // rise of the log band levels summed over bands
    std::vector<int16_t> level;   // level around the frame's centre, dB full scale

    size_t Size() const { return flux.size(); }
    float FluxDb(size_t i) const { return static_cast<float>(flux[i]) * kFluxStepDb; }
    float LevelDb(size_t i) const { return static_cast<float>(level[i]) * kLevelStepDb; }
    // Appends a frame; the storage grows by an eighth at a time, so that it
    // holds at most about an eighth more than the frames.
    void Append(float fluxDb, float levelDb);
    // Bytes held by the frames' storage (its capacity).
    size_t RetainedBytes() const { return flux.capacity() * sizeof(uint16_t) + level.capacity() * sizeof(int16_t); }
};

class OnsetFeed {
public:
    // std::invalid_argument when options.Check() finds a fault.
    explicit OnsetFeed(const BeatOptions& options);

    // false, the block ignored, when it is empty or malformed (no samples
    // pointer, no channel, no rate) or its rate differs from the first
    // block's. Audio missing between blocks counts as silence.
    bool Add(const AudioBlock& block);

    // The features so far; a partial last frame is left out.
    const OnsetFeatures& Features() const { return m_features; }

private:
    void Start(const AudioBlock& block);
    void Push(float decimated);
    void Frame();

    BeatOptions m_options;
    OnsetFeatures m_features;
    int m_inputRate = 0;
    int m_decimation = 1;
    size_t m_hop = 0;
    Hns m_expected = 0;       // start of the next block if there is no gap
    int64_t m_inputFrames = 0;
    int m_channels = 0;
    int32_t m_sum = 0;        // samples summed towards the next decimated one
    int m_summed = 0;
    std::vector<float> m_buffer;  // decimated samples of the frame being filled
    size_t m_filled = 0;
    RealFft m_fft;
    std::vector<float> m_window;
    std::vector<float> m_windowed;
    std::vector<std::complex<float>> m_spectrum;
    std::vector<int> m_bandEdges;  // bins [edge[b], edge[b + 1]) form band b
    std::vector<float> m_previousLevels;
    std::vector<float> m_levels;
    std::vector<float> m_powers;
    float m_bandFloor = 0.0f;
    float m_floorBelowPeak = 0.0f;
    float m_peak = 0.0f;        // of the band powers summed, decaying
    float m_peakDecay = 1.0f;   // per frame
    bool m_havePrevious = false;
};

}  // namespace vorn::analysis::beats

#endif
