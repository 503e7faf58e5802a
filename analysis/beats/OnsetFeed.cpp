#include "analysis/beats/OnsetFeed.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace vorn::analysis::beats {
namespace {

constexpr double kFullScale = 32768.0;
// Gaps between blocks shorter than this are taken as jitter of the time stamps.
constexpr double kGapSeconds = 0.05;
// Bands of half an octave from the first bin above DC.
constexpr double kBandRatio = 1.41421356;
// Level of a frame without any sample energy, dB.
constexpr float kSilentDb = -120.0f;

// Frames the feature storage first holds (about a minute and a half).
constexpr size_t kFirstFrames = 16384;

template <typename T>
void Grow(std::vector<T>& v) {
    if (v.size() < v.capacity()) return;
    v.reserve(std::max(kFirstFrames, v.capacity() + v.capacity() / 8));
}

}  // namespace

void OnsetFeatures::Append(float fluxDb, float levelDb) {
    Grow(flux);
    Grow(level);
    flux.push_back(static_cast<uint16_t>(std::lround(std::clamp(fluxDb / kFluxStepDb, 0.0f, 65535.0f))));
    level.push_back(static_cast<int16_t>(std::lround(std::clamp(levelDb / kLevelStepDb, -32768.0f, 0.0f))));
}

OnsetFeed::OnsetFeed(const BeatOptions& options) : m_options(options), m_fft(256) {
    const std::string fault = options.Check();
    if (!fault.empty()) throw std::invalid_argument(fault);
    m_fft = RealFft(static_cast<size_t>(options.frameLength));
    const size_t n = static_cast<size_t>(options.frameLength);
    const double pi = std::acos(-1.0);
    m_window.resize(n);
    for (size_t i = 0; i < n; ++i) m_window[i] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * pi * (i + 0.5) / n));
    m_windowed.resize(n);
    m_spectrum.resize(n / 2 + 1);
    m_buffer.resize(n);
    int edge = 1;
    m_bandEdges.push_back(edge);
    while (edge < static_cast<int>(n / 2)) {
        edge = std::max(edge + 1, static_cast<int>(std::lround(edge * kBandRatio)));
        edge = std::min(edge, static_cast<int>(n / 2));
        m_bandEdges.push_back(edge);
    }
    m_levels.resize(m_bandEdges.size() - 1);
    m_previousLevels.resize(m_levels.size());
    m_powers.resize(m_levels.size());
    // Power of a full-scale sine in its bin is (n / 4)^2 with the Hann window.
    m_bandFloor = static_cast<float>(std::pow(n / 4.0, 2.0) * std::pow(10.0, options.bandFloorDb / 10.0));
    m_floorBelowPeak = static_cast<float>(std::pow(10.0, options.floorBelowPeakDb / 10.0));
}

void OnsetFeed::Start(const AudioBlock& block) {
    m_inputRate = block.sampleRate;
    m_decimation = std::max(1, static_cast<int>(std::lround(block.sampleRate / m_options.analysisRateHz)));
    const double rate = static_cast<double>(block.sampleRate) / m_decimation;
    m_hop = std::max<size_t>(1, static_cast<size_t>(std::lround(m_options.hopSeconds * rate)));
    m_hop = std::min(m_hop, static_cast<size_t>(m_options.frameLength));
    m_features.frameRate = rate / static_cast<double>(m_hop);
    m_peakDecay = static_cast<float>(std::pow(10.0, -m_options.peakDecayDbPerSecond / 10.0 / m_features.frameRate));
    m_features.origin = block.start + FromSeconds(0.5 * m_options.frameLength / rate);
    m_expected = block.start;
}

bool OnsetFeed::Add(const AudioBlock& block) {
    if (!block.pcm || block.frames == 0 || block.channels <= 0 || block.sampleRate <= 0) return false;
    if (m_inputRate == 0) Start(block);
    if (block.sampleRate != m_inputRate) return false;
    if (block.channels != m_channels) {
        // a change of layout: the partial decimated sample is dropped
        m_channels = block.channels;
        m_sum = 0;
        m_summed = 0;
    }
    const Hns gap = block.start - m_expected;
    if (gap > FromSeconds(kGapSeconds)) {
        const int64_t missing = gap * m_inputRate / kHnsPerSecond;
        for (int64_t i = 0; i < missing; ++i) {
            if (++m_summed < m_decimation) continue;
            Push(static_cast<float>(m_sum) / static_cast<float>(kFullScale * m_channels * m_decimation));
            m_sum = 0;
            m_summed = 0;
        }
        m_inputFrames += missing;
    }
    // mono mix and decimation by summing: one conversion per decimated sample
    const float scale = static_cast<float>(1.0 / (kFullScale * block.channels * m_decimation));
    const int16_t* pcm = block.pcm;
    const int channels = block.channels;
    for (size_t f = 0; f < block.frames; ++f) {
        for (int c = 0; c < channels; ++c) m_sum += pcm[c];
        pcm += channels;
        if (++m_summed == m_decimation) {
            Push(static_cast<float>(m_sum) * scale);
            m_sum = 0;
            m_summed = 0;
        }
    }
    m_inputFrames += static_cast<int64_t>(block.frames);
    m_expected = block.start + static_cast<Hns>(block.frames) * kHnsPerSecond / m_inputRate;
    return true;
}

void OnsetFeed::Push(float value) {
    m_buffer[m_filled++] = value;
    if (m_filled == m_buffer.size()) {
        Frame();
        // keep the last frameLength - hop samples for the next frame
        std::copy(m_buffer.begin() + static_cast<std::ptrdiff_t>(m_hop), m_buffer.end(), m_buffer.begin());
        m_filled -= m_hop;
    }
}

void OnsetFeed::Frame() {
    const size_t n = m_buffer.size();
    for (size_t i = 0; i < n; ++i) m_windowed[i] = m_buffer[i] * m_window[i];
    m_fft.Forward(m_windowed.data(), m_spectrum.data());
    float flux = 0.0f;
    float total = 0.0f;
    for (size_t b = 0; b + 1 < m_bandEdges.size(); ++b) {
        float power = 0.0f;
        for (int k = m_bandEdges[b]; k < m_bandEdges[b + 1]; ++k) power += std::norm(m_spectrum[k]);
        m_powers[b] = power;
        total += power;
    }
    // The floor follows the loudest frames of the last seconds, so that the
    // quiet parts of loud music weigh as little as in quiet music.
    m_peak = std::max(total, m_peak * m_peakDecay);
    const float floor = std::max(m_bandFloor, m_peak * m_floorBelowPeak);
    for (size_t b = 0; b + 1 < m_bandEdges.size(); ++b) {
        const float power = m_powers[b];
        m_levels[b] = 10.0f * std::log10(std::max(power, floor));
        if (m_havePrevious) flux += std::max(0.0f, m_levels[b] - m_previousLevels[b]);
    }
    m_previousLevels.swap(m_levels);
    m_havePrevious = true;
    // The level of the hop of samples around the frame's centre.
    double energy = 0.0;
    for (size_t i = (n - m_hop) / 2; i < (n + m_hop) / 2; ++i) energy += static_cast<double>(m_buffer[i]) * m_buffer[i];
    const double meanSquare = energy / static_cast<double>(m_hop);
    m_features.Append(flux, meanSquare > 0.0 ? static_cast<float>(10.0 * std::log10(meanSquare)) : kSilentDb);
}

}  // namespace vorn::analysis::beats
