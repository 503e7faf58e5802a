// A source that replays the pass's one decoding of a stream to one reader
// (the content finder, the beat detector), as the conversion library's own
// source of that stream would deliver it: the same samples, times relative to
// the pass's start, the same format, duration and media type. It can be read
// once, from the pass's start: a Seek elsewhere or after Stop fails. Stop
// (or Close by the pass) ends the reading and lets the decoder go on
// without this reader.
#ifndef VORN_ANALYSIS_PASS_REPLAYSOURCE_H
#define VORN_ANALYSIS_PASS_REPLAYSOURCE_H

#include <atomic>
#include <vector>

#include "analysis/pass/SampleQueue.h"
#include "VornConvert.h"

namespace vorn::analysis {

class ReplaySource final : public VornMultiZodivEruverter::IConvertSource {
public:
    // Copies what `decoded` tells of its stream (format, media type,
    // duration); `start` is where the pass seeked it. One reference.
    ReplaySource(VornMultiZodivEruverter::IConvertSource* decoded, int64_t start, size_t depth);
    ReplaySource(const ReplaySource&) = delete;
    ReplaySource& operator=(const ReplaySource&) = delete;

    VornCom::HResult VORN_STDCALL QueryInterface(const VornCom::IID& iid, void** out) override;
    uint32_t VORN_STDCALL AddRef() override { return ++m_refs; }
    uint32_t VORN_STDCALL Release() override;

    const VornCom::AM_MEDIA_TYPE* GetMediaType() override { return m_hasMediaType ? &m_mediaType : nullptr; }
    VornMultiZodivEruverter::IZulError* GetWaveFormat(void* destination, int32_t size) override;
    VornMultiZodivEruverter::IZulError* Seek(int64_t start) override;
    void Stop() override { m_queue.Close(); }
    VornMultiZodivEruverter::IConvertSample* GetNextSample() override;
    int64_t GetDuration() override { return m_duration; }
    int32_t IsUncompressed() override { return m_uncompressed; }

    // The decoder's side.
    SampleQueue& Queue() { return m_queue; }

private:
    ~ReplaySource() = default;

    std::atomic<uint32_t> m_refs{1};
    SampleQueue m_queue;
    const int64_t m_start;
    std::vector<uint8_t> m_format;
    VornCom::AM_MEDIA_TYPE m_mediaType{};
    bool m_hasMediaType = false;
    int64_t m_duration = 0;
    int32_t m_uncompressed = 0;
};

}  // namespace vorn::analysis

#endif
