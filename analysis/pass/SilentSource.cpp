/*
 * Produces blocks of zeroed PCM whose times are derived from a running frame count. Seek sets the
 * origin and restarts that count; GetNextSample then advances it block by block until the time
 * left after the origin is used up or Stop is called. Block times count from the seek position,
 * not from the start of the stream. Bad arguments come back as new error objects, success as null.
 */
#include "analysis/pass/SilentSource.h"

#include <cstring>
#include <vector>

#include "analysis/pass/PassError.h"
#include "platform/TimeMath.h"

namespace vorn::analysis {

using namespace VornMultiZodivEruverter;

namespace {

// Silent frames: `bytes` zero bytes.
class SilentSample final : public CRefCounted<IConvertSample, QueryTable<UnknownOnly>, ReleaseAt::Zero, std::atomic<int32_t>> {
public:
    SilentSample(int64_t start, int64_t end, size_t bytes) : CRefCounted(1), m_start(start), m_end(end), m_data(bytes, 0) {}

    IZulError* GetTime(int64_t* start, int64_t* end) override {
        if (!start || !end) return new PassErrorObject(ErrInvalidArgument, "SilentSample::GetTime", "null pointer argument");
        *start = m_start;
        *end = m_end;
        return nullptr;
    }
    IZulError* GetData(uint8_t** data, int32_t* length) override {
        if (!data || !length) return new PassErrorObject(ErrInvalidArgument, "SilentSample::GetData", "null pointer argument");
        *data = m_data.data();
        *length = static_cast<int32_t>(m_data.size());
        return nullptr;
    }

private:
    ~SilentSample() override = default;

    const int64_t m_start;
    const int64_t m_end;
    std::vector<uint8_t> m_data;
};

// Start of frame `frame` after the seek position, in 100-ns units.
int64_t FrameTime(int64_t frame) { return frame * kHnsPerSecond / SilentSource::kSampleRate; }

}  // namespace

SilentSource::SilentSource(int64_t duration) : CRefCounted(1), m_duration(duration) {
    VornCom::DescribePcm16(kChannels, kSampleRate, &m_wave, &m_mediaType);
}

IZulError* SilentSource::GetWaveFormat(void* destination, int32_t size) {
    if (!destination) return new PassErrorObject(ErrInvalidArgument, "SilentSource::GetWaveFormat", "null pointer argument");
    if (size < static_cast<int32_t>(sizeof m_wave)) {
        return new PassErrorObject(ErrInvalidArgument, "SilentSource::GetWaveFormat", "buffer too small");
    }
    // A destination larger than the format has its tail zeroed.
    std::memset(destination, 0, static_cast<size_t>(size));
    std::memcpy(destination, &m_wave, sizeof m_wave);
    return nullptr;
}

IZulError* SilentSource::Seek(int64_t start) {
    // The duration itself is a valid position: nothing is left there, so the next GetNextSample
    // returns null.
    if (start < 0 || start > m_duration) {
        return new PassErrorObject(ErrInvalidArgument, "SilentSource::Seek", "position outside the stream");
    }
    m_start = start;
    m_nextFrame = 0;
    m_stopped = false;
    return nullptr;
}

IConvertSample* SilentSource::GetNextSample() {
    const int64_t left = m_duration - m_start;
    const int64_t begin = FrameTime(m_nextFrame);
    if (m_stopped || begin >= left) return nullptr;
    // With 500000 units left, the first block spans 0 to 400000 with 1920 frames; the second
    // shrinks to 480 and ends at 500000. One frame is the least, so m_nextFrame moves on even when
    // less than a frame's time remains.
    int64_t frames = kBlockFrames;
    while (frames > 1 && FrameTime(m_nextFrame + frames) > left) --frames;
    const int64_t end = FrameTime(m_nextFrame + frames);
    m_nextFrame += frames;
    return new SilentSample(begin, end, static_cast<size_t>(frames) * m_wave.blockAlign);
}

}  // namespace vorn::analysis
