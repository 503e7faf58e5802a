#include "analysis/pass/SilentSource.h"

#include <cstring>
#include <vector>

#include "analysis/pass/PassError.h"

namespace vorn::analysis {

using namespace VornMultiZodivEruverter;

namespace {

constexpr int64_t kHnsPerSecond = 10000000;

class SilentSample final : public IConvertSample {
public:
    SilentSample(int64_t start, int64_t end, size_t bytes) : m_start(start), m_end(end), m_data(bytes, 0) {}

    VornCom::HResult VORN_STDCALL QueryInterface(const VornCom::IID& iid, void** out) override {
        if (!out) return VornCom::kEInvalidArg;
        *out = nullptr;
        if (iid != VornCom::IID_IUnknown) return VornCom::kENoInterface;
        AddRef();
        *out = static_cast<IUnknown*>(this);
        return VornCom::kSOk;
    }
    uint32_t VORN_STDCALL AddRef() override { return ++m_refs; }
    uint32_t VORN_STDCALL Release() override {
        const uint32_t count = --m_refs;
        if (count == 0) delete this;
        return count;
    }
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
    ~SilentSample() = default;

    std::atomic<uint32_t> m_refs{1};
    const int64_t m_start;
    const int64_t m_end;
    std::vector<uint8_t> m_data;
};

// Start of frame `frame` after the seek position, in 100-ns units.
int64_t FrameTime(int64_t frame) { return frame * kHnsPerSecond / SilentSource::kSampleRate; }

}  // namespace

SilentSource::SilentSource(int64_t duration) : m_duration(duration) {
    m_wave.formatTag = 1;
    m_wave.channels = kChannels;
    m_wave.samplesPerSec = kSampleRate;
    m_wave.blockAlign = kChannels * 2;
    m_wave.avgBytesPerSec = kSampleRate * m_wave.blockAlign;
    m_wave.bitsPerSample = 16;
    m_mediaType.majorType = VornCom::MEDIATYPE_Audio;
    m_mediaType.subType = VornCom::MEDIASUBTYPE_PCM;
    m_mediaType.fixedSizeSamples = 1;
    m_mediaType.sampleSize = m_wave.blockAlign;
    m_mediaType.formatType = VornCom::FORMAT_WaveFormatEx;
    m_mediaType.formatSize = sizeof m_wave;
    m_mediaType.format = reinterpret_cast<uint8_t*>(&m_wave);
}

VornCom::HResult VORN_STDCALL SilentSource::QueryInterface(const VornCom::IID& iid, void** out) {
    if (!out) return VornCom::kEInvalidArg;
    *out = nullptr;
    if (iid != VornCom::IID_IUnknown) return VornCom::kENoInterface;
    AddRef();
    *out = static_cast<IUnknown*>(this);
    return VornCom::kSOk;
}

uint32_t VORN_STDCALL SilentSource::Release() {
    const uint32_t count = --m_refs;
    if (count == 0) delete this;
    return count;
}

IZulError* SilentSource::GetWaveFormat(void* destination, int32_t size) {
    if (!destination) return new PassErrorObject(ErrInvalidArgument, "SilentSource::GetWaveFormat", "null pointer argument");
    if (size < static_cast<int32_t>(sizeof m_wave)) {
        return new PassErrorObject(ErrInvalidArgument, "SilentSource::GetWaveFormat", "buffer too small");
    }
    std::memset(destination, 0, static_cast<size_t>(size));
    std::memcpy(destination, &m_wave, sizeof m_wave);
    return nullptr;
}

IZulError* SilentSource::Seek(int64_t start) {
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
    int64_t frames = kBlockFrames;
    while (frames > 1 && FrameTime(m_nextFrame + frames) > left) --frames;
    const int64_t end = FrameTime(m_nextFrame + frames);
    m_nextFrame += frames;
    return new SilentSample(begin, end, static_cast<size_t>(frames) * m_wave.blockAlign);
}

}  // namespace vorn::analysis
