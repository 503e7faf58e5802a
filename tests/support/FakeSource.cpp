/*
 * Plays the host's side of a conversion: a source hands out prepared samples one at a time, counts
 * the calls made on it and returns errors on demand, while a builder synthesizes 16-bit PCM to
 * fill it. The source owns the bytes and samples only point into them, so it must outlive each
 * sample. Samples report their release to the source, which lets Stop notice one that is still
 * out. Times count units of 100 ns.
 */
#include "tests/support/FakeSource.h"

#include <cmath>
#include <cstring>

namespace VornTest {

// A reference-counted view of one piece, born with the one reference that GetNextSample passes to
// its caller. The private destructor leaves destruction to Release.
class FakeSample final : public IConvertSample {
public:
    FakeSample(FakeSource& source, const SampleSpec& piece, int index)
        : m_source(source), m_spec(piece), m_index(index) {}

    VornCom::HResult VORN_STDCALL QueryInterface(const VornCom::IID&, void**) override { return VornCom::kENoInterface; }
    uint32_t VORN_STDCALL AddRef() override { return ++m_refs; }
    uint32_t VORN_STDCALL Release() override {
        // Copied first, because m_refs is gone once the object has deleted itself.
        const uint32_t count = --m_refs;
        if (count == 0) {
            ++m_source.samplesReleased;
            delete this;
        }
        return count;
    }

    IZulError* GetTime(int64_t* start, int64_t* end) override {
        if (m_index == m_source.failGetTimeAt) return new HostError(7, &m_source.hostErrorsReleased);
        if (start) *start = m_spec.start;
        if (end) *end = m_spec.end;
        return nullptr;
    }

    IZulError* GetData(uint8_t** data, int32_t* length) override {
        if (m_index == m_source.failGetDataAt) return new HostError(8, &m_source.hostErrorsReleased);
        // The `nullDataAt` case reports success and the full length with a null pointer. Otherwise
        // the caller gets the stored bytes themselves, so writing to them would change what a
        // later pass reads.
        if (data) *data = m_index == m_source.nullDataAt ? nullptr : const_cast<uint8_t*>(m_spec.data);
        if (length) *length = m_spec.length;
        return nullptr;
    }

private:
    ~FakeSample() = default;
    FakeSource& m_source;
    SampleSpec m_spec;
    int m_index;
    uint32_t m_refs = 1;
};

FakeSource::FakeSource() {
    std::memset(&m_mediaType, 0, sizeof m_mediaType);
    m_mediaType.majorType = VornCom::MEDIATYPE_Audio;
}

FakeSource::~FakeSource() = default;

void FakeSource::SetFormat(const void* format, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(format);
    m_format.assign(bytes, bytes + size);
}

void FakeSource::SetAudioFormat(uint16_t channels, uint32_t samplesPerSec) {
    VornCom::WAVEFORMATEX format;
    std::memset(&format, 0, sizeof format);
    format.formatTag = 1;
    format.channels = channels;
    format.samplesPerSec = samplesPerSec;
    format.bitsPerSample = 16;
    format.blockAlign = static_cast<uint16_t>(channels * 2);
    format.avgBytesPerSec = samplesPerSec * format.blockAlign;
    SetFormat(&format, sizeof format);
}

const uint8_t* FakeSource::Store(std::vector<uint8_t> bytes) {
    // Each buffer is a separate heap object, so pointers handed out earlier stay valid as
    // m_storage grows.
    m_storage.push_back(std::make_unique<std::vector<uint8_t>>(std::move(bytes)));
    return m_storage.back()->data();
}

void FakeSource::AddSample(int64_t start, int64_t end, std::vector<uint8_t> bytes) {
    SampleSpec piece;
    piece.start = start;
    piece.end = end;
    // Read before Store moves the bytes away.
    piece.length = static_cast<int32_t>(bytes.size());
    piece.data = Store(std::move(bytes));
    m_samples.push_back(piece);
}

IZulError* FakeSource::GetWaveFormat(void* destination, int32_t size) {
    ++getWaveFormatCalls;
    lastWaveFormatSize = size;
    if (failWaveFormat) return new HostError(9, &hostErrorsReleased);
    if (destination && size > 0) {
        // A destination smaller than the format gets its first bytes only, and a larger one keeps
        // its remaining bytes untouched.
        const size_t n = std::min(m_format.size(), static_cast<size_t>(size));
        if (n > 0) std::memcpy(destination, m_format.data(), n);
    }
    return nullptr;
}

IZulError* FakeSource::Seek(int64_t start) {
    ++seekCalls;
    lastSeek = start;
    if (failSeek) return new HostError(10, &hostErrorsReleased);
    // Goes back to the first sample whatever `start` is; the value is only recorded. A failing
    // seek leaves the position as it was.
    m_next = 0;
    return nullptr;
}

void FakeSource::Stop() {
    ++stopCalls;
    // Unequal counters mean that a sample is still held. Releasing it later does not clear the
    // flag.
    if (samplesHandedOut != samplesReleased) stoppedWithSampleOut = true;
}

IConvertSample* FakeSource::GetNextSample() {
    if (m_next >= m_samples.size()) return nullptr;
    // The index keeps growing across seeks while m_next starts over. After three samples and a
    // Seek, the first piece comes again with index 3, so `failGetDataAt` = 3 hits the second pass.
    const int index = samplesHandedOut++;
    return new FakeSample(*this, m_samples[m_next++], index);
}

int64_t FakeSource::GetDuration() {
    ++getDurationCalls;
    return duration;
}

PcmBuilder& PcmBuilder::Silence(double seconds) {
    // Rounds to whole frames before multiplying by the channels, so the channels stay aligned: 0.5
    // s at 8000 Hz stereo adds 4000 frames, or 8000 values.
    m_samples.resize(m_samples.size() + static_cast<size_t>(std::llround(seconds * m_rate)) * m_channels, 0);
    return *this;
}

PcmBuilder& PcmBuilder::Tone(double seconds, double frequencyHz, double amplitude) {
    const size_t frames = static_cast<size_t>(std::llround(seconds * m_rate));
    const double step = 2.0 * 3.14159265358979323846 * frequencyHz / m_rate;
    for (size_t i = 0; i < frames; ++i) {
        // The phase starts at zero in each call, and `amplitude` must not exceed 32767 to fit 16
        // bits.
        const auto value = static_cast<int16_t>(std::lround(amplitude * std::sin(step * static_cast<double>(i))));
        for (uint16_t c = 0; c < m_channels; ++c) m_samples.push_back(value);
    }
    return *this;
}

PcmBuilder& PcmBuilder::Noise(double seconds, double amplitude, uint32_t seed) {
    const size_t frames = static_cast<size_t>(std::llround(seconds * m_rate));
    // The generator would accept 0, but here it stands for 1, so both seeds give the same noise.
    uint32_t state = seed ? seed : 1;
    for (size_t i = 0; i < frames; ++i) {
        state = state * 1664525u + 1013904223u;
        // The upper 24 bits are scaled to the range from -1 up to, but not including, 1: a state
        // of 0x80000000 gives 0.5 * 2 - 1 = 0.
        const double unit = static_cast<double>(state >> 8) / static_cast<double>(1u << 24) * 2.0 - 1.0;
        const auto value = static_cast<int16_t>(std::lround(amplitude * unit));
        for (uint16_t c = 0; c < m_channels; ++c) m_samples.push_back(value);
    }
    return *this;
}

PcmBuilder& PcmBuilder::Frame(int16_t value) {
    m_samples.push_back(value);
    // Only the first channel carries the value, unlike Tone and Noise, which write it to each
    // channel.
    for (uint16_t c = 1; c < m_channels; ++c) m_samples.push_back(0);
    return *this;
}

void PcmBuilder::AddTo(FakeSource& source, size_t framesPerSample) const {
    const size_t frameBytes = m_channels * sizeof(int16_t);
    std::vector<int32_t> lengths{static_cast<int32_t>(framesPerSample * frameBytes)};
    AddToBytes(source, lengths);
}

void PcmBuilder::AddToBytes(FakeSource& source, const std::vector<int32_t>& byteLengths) const {
    const size_t totalBytes = m_samples.size() * sizeof(int16_t);
    std::vector<uint8_t> bytes(totalBytes);
    std::memcpy(bytes.data(), m_samples.data(), totalBytes);
    const uint8_t* base = source.Store(std::move(bytes));
    const double bytesPerHns = static_cast<double>(m_rate) * m_channels * sizeof(int16_t) / 1e7;
    size_t offset = 0;
    for (size_t k = 0; offset < totalBytes; ++k) {
        // Lengths are used in rotation and the last piece is cut to fit: 9500 bytes with {4000,
        // 1000} give 4000, 1000, 4000 and 500. The list must not be empty and needs positive
        // lengths for the loop to end. A length may split a frame.
        const size_t length = std::min(static_cast<size_t>(byteLengths[k % byteLengths.size()]), totalBytes - offset);
        SampleSpec piece;
        // Both times come from byte offsets, so each piece starts exactly where the one before
        // ended. At 8000 Hz mono, 3200 bytes last 2000000 units.
        piece.start = static_cast<int64_t>(std::llround(static_cast<double>(offset) / bytesPerHns));
        piece.end = static_cast<int64_t>(std::llround(static_cast<double>(offset + length) / bytesPerHns));
        piece.data = base + offset;
        piece.length = static_cast<int32_t>(length);
        source.AddSample(piece);
        offset += length;
    }
}

std::string Text(const VornCom::VornChar* text) {
    std::string out;
    if (!text) return out;
    for (; *text; ++text) {
        const auto unit = static_cast<char16_t>(*text);
        // Works per code unit, so a surrogate pair becomes two question marks.
        out += unit < 0x80 ? static_cast<char>(unit) : '?';
    }
    return out;
}

std::string Describe(IZulError* error) {
    if (!error) return "ok";
    std::string out = std::to_string(error->GetCode()) + " " + Text(error->GetSource()) + ": " + Text(error->GetMessage());
    // Takes over the caller's reference, so `error` must not be used afterwards. The texts are
    // copied into `out` before it is released.
    error->Release();
    return out;
}

}  // namespace VornTest
