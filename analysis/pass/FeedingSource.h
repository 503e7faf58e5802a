// A source that hands on the samples of a decoded audio source to its one
// reader (the beat detector) and gives each one, on the reader's thread, to a
// listener too: one decoding for both. Times handed to the listener are
// absolute (the reader's seek position added); samples starting at or after
// `end` (when positive) are not given. The listener gets no OnEnd.
#ifndef VORN_ANALYSIS_PASS_FEEDINGSOURCE_H
#define VORN_ANALYSIS_PASS_FEEDINGSOURCE_H

#include <atomic>

#include "analysis/pass/PassListener.h"
#include "VornConvert.h"

namespace vorn::analysis {

class FeedingSource final : public VornMultiZodivEruverter::IConvertSource {
public:
    // Holds a reference to `decoded` (audio, not null); the listener stays
    // the caller's. One reference.
    FeedingSource(VornMultiZodivEruverter::IConvertSource* decoded, PassListener* listener, Hns end);
    FeedingSource(const FeedingSource&) = delete;
    FeedingSource& operator=(const FeedingSource&) = delete;

    VornCom::HResult VORN_STDCALL QueryInterface(const VornCom::IID& iid, void** out) override;
    uint32_t VORN_STDCALL AddRef() override { return ++m_refs; }
    uint32_t VORN_STDCALL Release() override;
    const VornCom::AM_MEDIA_TYPE* GetMediaType() override { return m_decoded->GetMediaType(); }
    VornMultiZodivEruverter::IZulError* GetWaveFormat(void* destination, int32_t size) override {
        return m_decoded->GetWaveFormat(destination, size);
    }
    VornMultiZodivEruverter::IZulError* Seek(int64_t start) override;
    void Stop() override { m_decoded->Stop(); }
    VornMultiZodivEruverter::IConvertSample* GetNextSample() override;
    int64_t GetDuration() override { return m_decoded->GetDuration(); }
    int32_t IsUncompressed() override { return m_decoded->IsUncompressed(); }

private:
    ~FeedingSource();

    std::atomic<uint32_t> m_refs{1};
    VornMultiZodivEruverter::IConvertSource* const m_decoded;
    PassListener* const m_listener;
    const Hns m_end;
    Hns m_start = 0;
    int m_channels = 0;
    int m_sampleRate = 0;
};

}  // namespace vorn::analysis

#endif
