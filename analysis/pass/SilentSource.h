// A stream of silence that stands in for the audio of a recording that has
// none, so that the pass can run every object on its pictures: 16-bit
// stereo at 48 kHz in blocks of 40 ms, from the seek position to the given
// duration, as the conversion library's own audio source would deliver it.
#ifndef VORN_ANALYSIS_PASS_SILENTSOURCE_H
#define VORN_ANALYSIS_PASS_SILENTSOURCE_H

#include <atomic>
#include <cstdint>

#include "VornConvert.h"
#include "component/RefCounted.h"

namespace vorn::analysis {

class SilentSource final
    : public VornMultiZodivEruverter::CRefCounted<VornMultiZodivEruverter::IConvertSource,
                                                  VornMultiZodivEruverter::QueryTable<VornMultiZodivEruverter::UnknownOnly>,
                                                  VornMultiZodivEruverter::ReleaseAt::Zero, std::atomic<int32_t>> {
public:
    static constexpr int32_t kSampleRate = 48000;
    static constexpr int32_t kChannels = 2;
    static constexpr int32_t kBlockFrames = 1920;

    // duration in 100-ns units, above 0. One reference.
    explicit SilentSource(int64_t duration);

    const VornCom::AM_MEDIA_TYPE* GetMediaType() override { return &m_mediaType; }
    VornMultiZodivEruverter::IZulError* GetWaveFormat(void* destination, int32_t size) override;
    VornMultiZodivEruverter::IZulError* Seek(int64_t start) override;
    void Stop() override { m_stopped = true; }
    VornMultiZodivEruverter::IConvertSample* GetNextSample() override;
    int64_t GetDuration() override { return m_duration; }
    int32_t IsUncompressed() override { return 1; }

private:
    ~SilentSource() override = default;

    const int64_t m_duration;
    VornCom::WAVEFORMATEX m_wave{};
    VornCom::AM_MEDIA_TYPE m_mediaType{};
    int64_t m_start = 0;      // the seek position
    int64_t m_nextFrame = 0;  // frames delivered since
    bool m_stopped = false;
};

}  // namespace vorn::analysis

#endif
