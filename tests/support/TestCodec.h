// The test media conversion library: what a test hands it as the opaque
// source argument of OpenSource, and what the library reports back. The
// library serves synthetic signed 16-bit PCM computed from the description,
// with a filter graph just large enough for the component to move the
// source's end time.
#ifndef VORN_TESTS_TESTCODEC_H
#define VORN_TESTS_TESTCODEC_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace VornTestCodec {

enum class Signal : int32_t {
    Silence = 0,
    Clicks = 1,  // noise bursts at a tempo over a noise floor
    Noise = 2,   // uniform noise
};

// Faults of the source and its graph, as bits of SourceDescription::faults.
enum Fault : uint32_t {
    kFailOpen = 1u << 0,           // OpenSource gives an error object
    kOpenWithoutSource = 1u << 1,  // OpenSource gives neither error nor source
    kFailWaveFormat = 1u << 2,     // GetWaveFormat gives an error object
    kFailSeek = 1u << 3,           // Seek gives an error object
    kCompressed = 1u << 4,         // IsUncompressed answers 0
    kNoMediaType = 1u << 5,        // GetMediaType answers null
    kVideoMediaType = 1u << 6,     // the media type's major type is video
    kZeroChannels = 1u << 7,       // the wave format names no channel
    // The filter graph, in the order the component walks it.
    kNoGraph = 1u << 8,
    kFailEnumFilters = 1u << 9,
    kNoSourceFilter = 1u << 10,
    kFailEnumPins = 1u << 11,
    kFailConnectedTo = 1u << 12,
    kNoEndTimeInterface = 1u << 13,
    kFailDisconnect = 1u << 14,
    kFailSetEndTime = 1u << 15,
    kFailConnect = 1u << 16,
    kNoMediaSeeking = 1u << 17,
    // The sample numbered SourceDescription::failingSample (from 0).
    kFailSampleTime = 1u << 18,  // GetTime gives an error object
    kFailSampleData = 1u << 19,  // GetData gives an error object
};

// Written by the library while it serves a source.
struct Observations {
    int32_t liveObjects = 0;  // sources, samples, graph objects and error objects alive
    int32_t sourcesOpened = 0;
    uint32_t option = 0;  // the option word of the last OpenSource
    int32_t seekCalls = 0;
    int64_t seekPosition = -1;
    int32_t stopCalls = 0;
    int32_t samplesDelivered = 0;
    int64_t endTimeSet = -1;  // the last SetEndTime, 100 ns
    int32_t connectCalls = 0;
};

struct SourceDescription {
    uint32_t size = sizeof(SourceDescription);  // the library refuses other sizes
    uint32_t sampleRate = 48000;
    uint16_t channels = 2;
    Signal signal = Signal::Clicks;
    double seconds = 10.0;         // length of the content
    int64_t contentFrames = 0;     // the length in frames instead, when not 0
    double reportedSeconds = 0.0;  // duration until the end time is moved (0: seconds)
    double tempoBpm = 120.0;
    double changeSeconds = 0.0;  // the tempo becomes tempoAfterBpm here (0: never)
    double tempoAfterBpm = 0.0;
    double clickAmplitude = 0.5;   // of full scale
    double clickSeconds = 0.005;   // length of one burst
    double floorAmplitude = 0.01;  // noise under the clicks
    double noiseAmplitude = 0.3;   // Signal::Noise
    int32_t framesPerSample = 4096;
    int32_t leadInFrames = 0;  // frames delivered before the seek position (negative: after it)
    uint32_t faults = 0;
    int32_t failingSample = 0;
    Observations* observations = nullptr;
};

// Start times of the clicks in seconds.
inline std::vector<double> ClickTimes(const SourceDescription& description) {
    std::vector<double> times;
    const bool changes = description.changeSeconds > 0.0 && description.tempoAfterBpm > 0.0;
    const double firstEnd = changes ? description.changeSeconds : description.seconds;
    for (int64_t k = 0; description.tempoBpm > 0.0; ++k) {
        const double t = k * 60.0 / description.tempoBpm;
        if (t >= firstEnd) break;
        times.push_back(t);
    }
    for (int64_t k = 0; changes; ++k) {
        const double t = description.changeSeconds + k * 60.0 / description.tempoAfterBpm;
        if (t >= description.seconds) break;
        times.push_back(t);
    }
    return times;
}

// Deterministic noise in [-1, 1) for a frame and a channel.
inline double NoiseAt(int64_t frame, int channel) {
    uint32_t x = static_cast<uint32_t>(frame) * 2u + static_cast<uint32_t>(channel) + 0x9E3779B9u;
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return static_cast<double>(x) / 2147483648.0 - 1.0;
}

// The samples of a described signal, frame by frame.
class SignalGenerator {
public:
    explicit SignalGenerator(const SourceDescription& description) : m_description(description) {
        const double rate = description.sampleRate;
        m_frames = description.contentFrames > 0 ? description.contentFrames
                                                 : static_cast<int64_t>(description.seconds * rate);
        const bool changes = description.changeSeconds > 0.0 && description.tempoAfterBpm > 0.0;
        m_changeFrame = changes ? static_cast<int64_t>(description.changeSeconds * rate) : -1;
        m_period = description.tempoBpm > 0.0 ? 60.0 / description.tempoBpm * rate : 0.0;
        m_periodAfter = changes ? 60.0 / description.tempoAfterBpm * rate : 0.0;
        m_clickFrames = static_cast<int64_t>(description.clickSeconds * rate);
        m_decayFrames = std::max(1.0, m_clickFrames / 3.0);
    }

    int64_t Frames() const { return m_frames; }

    // Silence outside the content.
    int16_t ValueAt(int64_t frame, int channel) const {
        if (frame < 0 || frame >= m_frames) return 0;
        double value = 0.0;
        if (m_description.signal == Signal::Noise) {
            value = m_description.noiseAmplitude * NoiseAt(frame, channel);
        } else if (m_description.signal == Signal::Clicks) {
            value = m_description.floorAmplitude * NoiseAt(frame, channel);
            const int64_t since = frame - ClickStart(frame);
            if (since >= 0 && since < m_clickFrames) {
                value += m_description.clickAmplitude * std::exp(-since / m_decayFrames) *
                         NoiseAt(frame + 0x40000000, channel);
            }
        }
        const double scaled = std::round(value * 32767.0);
        return static_cast<int16_t>(std::max(-32768.0, std::min(32767.0, scaled)));
    }

private:
    // Start frame of the last click at or before `frame`, -1 before the first.
    int64_t ClickStart(int64_t frame) const {
        if (m_changeFrame >= 0 && frame >= m_changeFrame) {
            const double k = std::floor((frame - m_changeFrame) / m_periodAfter);
            return m_changeFrame + static_cast<int64_t>(std::ceil(k * m_periodAfter - 1e-9));
        }
        if (m_period <= 0.0) return -1;
        const double k = std::floor(frame / m_period);
        return static_cast<int64_t>(std::ceil(k * m_period - 1e-9));
    }

    SourceDescription m_description;
    int64_t m_frames;
    int64_t m_changeFrame;
    double m_period;
    double m_periodAfter;
    int64_t m_clickFrames;
    double m_decayFrames;
};

// Exported test hooks: the variant's name ("pcm", "version278", ...) and an
// observer told of "manager released" and, when the library is unloaded,
// "unloaded".
typedef const char* (*VariantFn)();
typedef void (*ObserverFn)(void* context, const char* event);
typedef void (*SetObserverFn)(ObserverFn observer, void* context);

}  // namespace VornTestCodec

#endif
