// Drives a content analyzer as a host does: formats, Begin, every picture and
// audio buffer in time order, End, FinishAnalysis. Only public interfaces.
#ifndef VORN_TESTS_ANALYZERFEED_H
#define VORN_TESTS_ANALYZERFEED_H

#include <cstdint>
#include <vector>

#include "tests/support/FakeSource.h"
#include "tests/support/PictureBuilder.h"
#include "VornComponent.h"

namespace VornTest {

// A recording: shots of YV12 pictures at 25 per second, and PCM audio.
class AnalyzerFeed {
public:
    AnalyzerFeed(int32_t width, int32_t height, uint16_t channels, uint32_t sampleRate);

    // `frames` pictures of one shot, after the shots before.
    AnalyzerFeed& Shot(const YV12Picture& picture, int frames);
    // The audio, appended piece by piece.
    PcmBuilder& Audio() { return m_audio; }

    int FrameCount() const;
    int64_t FrameHns() const { return 400000; }
    std::vector<uint8_t> VideoFormatBytes() const;
    VornCom::WAVEFORMATEX AudioFormat() const;

    // Initializes nothing; sets both formats, begins both streams, pushes the
    // samples (audio buffers of `audioFrames` frames) interleaved by start
    // time, ends both streams and finishes. The first failing result, or kSOk.
    HResult Run(IVornContentAnalyzer* analyzer, size_t audioFrames = 1600) const;

private:
    struct ShotSpec {
        size_t picture;
        int frames;
    };
    int32_t m_width;
    int32_t m_height;
    uint16_t m_channels;
    uint32_t m_rate;
    std::vector<YV12Picture> m_pictures;
    std::vector<ShotSpec> m_shots;
    PcmBuilder m_audio;
};

}  // namespace VornTest

#endif
