// Host-side test doubles: a source of decoded samples, its samples, error
// objects that record their release, and a progress callback that records
// its calls. They use only the public interfaces.
#ifndef VORN_TESTS_FAKESOURCE_H
#define VORN_TESTS_FAKESOURCE_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "VornComponent.h"

namespace VornTest {

using namespace VornMultiZodivEruverter;

// An error object of the host's; counts its releases in *released.
class HostError final : public IZulError {
public:
    HostError(int32_t code, int* released) : m_code(code), m_released(released) {}
    int32_t GetCode() override { return m_code; }
    const VornChar* GetSource() override { return VORN_TEXT("HostSource"); }
    const VornChar* GetMessage() override { return VORN_TEXT("host failure"); }
    IZulError* GetInnerError() override { return nullptr; }
    void Release() override {
        if (m_released) ++*m_released;
        delete this;
    }

private:
    ~HostError() override = default;
    int32_t m_code;
    int* m_released;
};

// What one sample delivers. `data` points into storage kept by the source.
struct SampleSpec {
    int64_t start = 0;  // relative to the seek position, 100 ns
    int64_t end = 0;
    const uint8_t* data = nullptr;
    int32_t length = 0;
};

class FakeSource : public IConvertSource {
public:
    FakeSource();
    virtual ~FakeSource();

    // The stream format: a WAVEFORMATEX, a VIDEOINFOHEADER2, or any bytes.
    void SetFormat(const void* format, size_t size);
    void SetAudioFormat(uint16_t channels, uint32_t samplesPerSec);
    // Keeps `bytes` alive as long as the source and returns its address.
    const uint8_t* Store(std::vector<uint8_t> bytes);
    void AddSample(const SampleSpec& sample) { m_samples.push_back(sample); }
    // Adds one sample that owns a copy of `bytes`.
    void AddSample(int64_t start, int64_t end, std::vector<uint8_t> bytes);
    size_t SampleCount() const { return m_samples.size(); }

    // Failure injection: a host error object from these calls (the sample
    // index counts the samples handed out, from 0); a null data pointer.
    bool failWaveFormat = false;
    bool failSeek = false;
    int failGetTimeAt = -1;
    int failGetDataAt = -1;
    int nullDataAt = -1;
    int64_t duration = 0;

    // What the component did.
    int getDurationCalls = 0;
    int getWaveFormatCalls = 0;
    int32_t lastWaveFormatSize = 0;
    int seekCalls = 0;
    int64_t lastSeek = -1;
    int stopCalls = 0;
    int samplesHandedOut = 0;
    int samplesReleased = 0;
    int hostErrorsReleased = 0;
    bool stoppedWithSampleOut = false;

    // IUnknown: the component never takes references on a host's source.
    VornCom::HResult VORN_STDCALL QueryInterface(const VornCom::IID&, void**) override { return VornCom::kENoInterface; }
    uint32_t VORN_STDCALL AddRef() override { return ++m_refs; }
    uint32_t VORN_STDCALL Release() override { return --m_refs; }
    int32_t References() const { return static_cast<int32_t>(m_refs); }

    const VornCom::AM_MEDIA_TYPE* GetMediaType() override { return &m_mediaType; }
    IZulError* GetWaveFormat(void* destination, int32_t size) override;
    IZulError* Seek(int64_t start) override;
    void Stop() override;
    IConvertSample* GetNextSample() override;
    int64_t GetDuration() override;
    int32_t IsUncompressed() override { return 1; }

private:
    friend class FakeSample;
    std::vector<uint8_t> m_format;
    std::vector<SampleSpec> m_samples;
    std::vector<std::unique_ptr<std::vector<uint8_t>>> m_storage;
    size_t m_next = 0;
    uint32_t m_refs = 1;
    VornCom::AM_MEDIA_TYPE m_mediaType;
};

// Interleaved signed 16-bit PCM built piece by piece.
class PcmBuilder {
public:
    PcmBuilder(uint16_t channels, uint32_t sampleRate) : m_channels(channels), m_rate(sampleRate) {}

    PcmBuilder& Silence(double seconds);
    // A sine tone on every channel.
    PcmBuilder& Tone(double seconds, double frequencyHz, double amplitude);
    // Uniform noise of the given amplitude, seeded for repeatable output.
    PcmBuilder& Noise(double seconds, double amplitude, uint32_t seed = 1);
    // One frame whose first channel is `value`, the others 0.
    PcmBuilder& Frame(int16_t value);

    size_t FrameCount() const { return m_samples.size() / m_channels; }
    const std::vector<int16_t>& Samples() const { return m_samples; }

    // Hands the PCM to `source` as samples of `framesPerSample` frames (the
    // last may be shorter), with times relative to the seek position.
    void AddTo(FakeSource& source, size_t framesPerSample) const;
    // As above with a repeating pattern of sample lengths in bytes (which
    // need not be whole frames).
    void AddToBytes(FakeSource& source, const std::vector<int32_t>& byteLengths) const;

private:
    uint16_t m_channels;
    uint32_t m_rate;
    std::vector<int16_t> m_samples;
};

// Records progress reports; asks for a break at its n-th IsUserBreak query
// (counting from 1; 0 never).
class RecordingProgress final : public IProgressCallback {
public:
    struct Report {
        int32_t position;
        int32_t range;
        double fraction;
        double total;
        double remaining;
    };

    explicit RecordingProgress(int breakAtQuery = 0) : m_breakAt(breakAtQuery) {}

    VornCom::HResult VORN_STDCALL QueryInterface(const VornCom::IID&, void**) override { return VornCom::kENoInterface; }
    uint32_t VORN_STDCALL AddRef() override { return ++unknownCalls; }
    uint32_t VORN_STDCALL Release() override { return ++unknownCalls; }

    void OnProgress(int32_t position, int32_t range, double fraction, double total, double remaining) override {
        reports.push_back({position, range, fraction, total, remaining});
    }
    bool IsUserBreak() override { return ++queries == m_breakAt; }

    std::vector<Report> reports;
    int queries = 0;
    uint32_t unknownCalls = 0;

private:
    int m_breakAt;
};

// Text of a UTF-16 interface string as UTF-8 ("" for null).
std::string Text(const VornCom::VornChar* text);

// Code, source and message of an error object, released afterwards; "ok"
// for null. Example: "1 CVornContentFinder::GetContent: null pointer argument".
std::string Describe(IZulError* error);

}  // namespace VornTest

#endif
