/*
 * Passes a decoded audio stream through to one reader and shows each buffer to a listener on the
 * way. The constructor learns channel count and sample rate, Seek records the base position, and
 * GetNextSample needs both to describe a buffer. Failures on the listener's side never withhold a
 * sample from the reader.
 */
#include "analysis/pass/FeedingSource.h"

namespace vorn::analysis {

using namespace VornMultiZodivEruverter;

FeedingSource::FeedingSource(IConvertSource* decoded, PassListener* listener, Hns end)
    : m_decoded(decoded), m_listener(listener), m_end(end) {
    m_decoded->AddRef();
    VornCom::WAVEFORMATEX format{};
    // On an error both fields stay 0, which makes GetNextSample skip the listener.
    if (IZulError* error = m_decoded->GetWaveFormat(&format, sizeof format)) {
        error->Release();
    } else {
        m_channels = format.channels;
        m_sampleRate = static_cast<int>(format.samplesPerSec);
    }
}

FeedingSource::~FeedingSource() { m_decoded->Release(); }

VornCom::HResult VORN_STDCALL FeedingSource::QueryInterface(const VornCom::IID& iid, void** out) {
    if (!out) return VornCom::kEInvalidArg;
    *out = nullptr;
    if (iid != VornCom::IID_IUnknown) return VornCom::kENoInterface;
    AddRef();
    *out = static_cast<IUnknown*>(this);
    return VornCom::kSOk;
}

uint32_t VORN_STDCALL FeedingSource::Release() {
    const uint32_t count = --m_refs;
    if (count == 0) delete this;
    return count;
}

IZulError* FeedingSource::Seek(int64_t start) {
    IZulError* error = m_decoded->Seek(start);
    // A refused seek keeps the old base, so listener times still match the stream.
    if (!error) m_start = start;
    return error;
}

IConvertSample* FeedingSource::GetNextSample() {
    IConvertSample* sample = m_decoded->GetNextSample();
    if (!sample || m_channels <= 0 || m_sampleRate <= 0) return sample;
    int64_t start = 0;
    int64_t stop = 0;
    uint8_t* data = nullptr;
    int32_t length = 0;
    if (IZulError* error = sample->GetTime(&start, &stop)) {
        error->Release();
        return sample;
    }
    if (IZulError* error = sample->GetData(&data, &length)) {
        error->Release();
        return sample;
    }
    const size_t frameBytes = static_cast<size_t>(m_channels) * sizeof(int16_t);
    // Sample times count from the seek position: with m_start 500 and start 40, the block begins
    // at 540 and is dropped if m_end is 540.
    if (data && length > 0 && (m_end <= 0 || m_start + start < m_end)) {
        AudioBlock block;
        block.pcm = reinterpret_cast<const int16_t*>(data);
        // Stereo frames take 4 bytes, so 4096 bytes give 1024 frames.
        block.frames = static_cast<size_t>(length) / frameBytes;
        block.channels = m_channels;
        block.sampleRate = m_sampleRate;
        block.start = m_start + start;
        m_listener->OnAudio(block);
    }
    return sample;
}

}  // namespace vorn::analysis
