/*
 * Plays a recording built in memory into a content analyzer. Shot stores pictures with repeat
 * counts, the PcmBuilder collects the sound, and Run merges both into one sequence of calls
 * ordered by start time. Times count units of 100 ns, so a picture of 400000 units lasts 1/25 s.
 * Run keeps its positions in locals, so one feed can be run again with the same samples.
 */
#include "tests/support/AnalyzerFeed.h"

#include <algorithm>
#include <cstring>

namespace VornTest {

AnalyzerFeed::AnalyzerFeed(int32_t width, int32_t height, uint16_t channels, uint32_t sampleRate)
    : m_width(width), m_height(height), m_channels(channels), m_rate(sampleRate), m_audio(channels, sampleRate) {}

AnalyzerFeed& AnalyzerFeed::Shot(const YV12Picture& picture, int frames) {
    m_pictures.push_back(picture);
    // The index stays valid when m_pictures grows, which a pointer would not. `frames` must be at
    // least 1, because Run leaves a shot only when its counter, raised first, equals this number.
    m_shots.push_back({m_pictures.size() - 1, frames});
    return *this;
}

int AnalyzerFeed::FrameCount() const {
    int count = 0;
    for (const ShotSpec& shot : m_shots) count += shot.frames;
    return count;
}

std::vector<uint8_t> AnalyzerFeed::VideoFormatBytes() const { return VideoFormat(m_width, m_height, FrameHns()); }

VornCom::WAVEFORMATEX AnalyzerFeed::AudioFormat() const {
    VornCom::WAVEFORMATEX format;
    std::memset(&format, 0, sizeof format);
    format.formatTag = 1;
    format.channels = m_channels;
    format.samplesPerSec = m_rate;
    format.bitsPerSample = 16;
    format.blockAlign = static_cast<uint16_t>(2 * m_channels);
    format.avgBytesPerSec = m_rate * format.blockAlign;
    return format;
}

HResult AnalyzerFeed::Run(IVornContentAnalyzer* analyzer, size_t audioFrames) const {
    const std::vector<uint8_t> videoFormat = VideoFormatBytes();
    const auto* video = reinterpret_cast<const VornCom::VIDEOINFOHEADER2*>(videoFormat.data());
    const VornCom::WAVEFORMATEX audio = AudioFormat();
    // Both formats are checked before either is set, so a refused one returns with no stream
    // begun.
    HResult result = analyzer->CheckVideoFormat(video);
    if (result == VornCom::kSOk) result = analyzer->CheckAudioFormat(&audio);
    if (result != VornCom::kSOk) return result;
    analyzer->SetVideoFormat(video);
    analyzer->SetAudioFormat(&audio);
    if ((result = analyzer->BeginVideo()) != VornCom::kSOk) return result;
    if ((result = analyzer->BeginAudio()) != VornCom::kSOk) return result;

    const std::vector<int16_t>& pcm = m_audio.Samples();
    const size_t totalFrames = pcm.size() / m_channels;
    size_t audioFrame = 0;
    size_t shot = 0;
    int inShot = 0;
    int64_t picture = 0;
    for (;;) {
        const bool haveVideo = shot < m_shots.size();
        const bool haveAudio = audioFrame < totalFrames;
        if (!haveVideo && !haveAudio) break;
        const int64_t videoTime = picture * FrameHns();
        // Derived from the frame position and not summed up, so rounding errors do not accumulate.
        const int64_t audioTime = static_cast<int64_t>(audioFrame) * 10000000 / m_rate;
        // A tie goes to the picture. At 8000 Hz with 1600-frame buffers the order is picture 0,
        // buffer 0, pictures 1 to 5, buffer 1, as buffer 1 and picture 5 both start at 2000000.
        if (haveVideo && (!haveAudio || videoTime <= audioTime)) {
            const std::vector<uint8_t>& bytes = m_pictures[m_shots[shot].picture].Bytes();
            result = analyzer->AddVideoSample(bytes.data(), static_cast<int32_t>(bytes.size()), videoTime,
                                              videoTime + FrameHns());
            if (result != VornCom::kSOk) return result;
            ++picture;
            if (++inShot == m_shots[shot].frames) {
                ++shot;
                inShot = 0;
            }
        } else {
            // The last buffer is shorter when the total is no multiple of `audioFrames`, which
            // must be above 0 for the loop to advance.
            const size_t frames = std::min(audioFrames, totalFrames - audioFrame);
            const int64_t stop = static_cast<int64_t>(audioFrame + frames) * 10000000 / m_rate;
            result = analyzer->AddAudioSample(reinterpret_cast<const uint8_t*>(pcm.data() + audioFrame * m_channels),
                                              static_cast<int32_t>(frames * m_channels * sizeof(int16_t)), audioTime,
                                              stop);
            if (result != VornCom::kSOk) return result;
            audioFrame += frames;
        }
    }
    analyzer->EndVideo();
    analyzer->EndAudio();
    return analyzer->FinishAnalysis();
}

}  // namespace VornTest
