// One decoded sample shared by every reader of a pass: it takes over a
// sample of the conversion library (whose reference count is not made for
// several threads), reads its time and data once on the decoder's thread,
// and counts its own references atomically. The library's sample, and with
// it the picture buffer, goes back when the last reader releases this one.
#ifndef VORN_ANALYSIS_PASS_SHAREDSAMPLE_H
#define VORN_ANALYSIS_PASS_SHAREDSAMPLE_H

#include <atomic>

#include "VornConvert.h"

namespace vorn::analysis {

class SharedSample final : public VornMultiZodivEruverter::IConvertSample {
public:
    // Takes over `inner` (one reference, not null). A sample whose time or
    // data cannot be read is a failure report: its GetTime and GetData ask
    // the library's sample again, which answers a new error object each.
    explicit SharedSample(VornMultiZodivEruverter::IConvertSample* inner);
    SharedSample(const SharedSample&) = delete;
    SharedSample& operator=(const SharedSample&) = delete;

    VornCom::HResult VORN_STDCALL QueryInterface(const VornCom::IID& iid, void** out) override;
    uint32_t VORN_STDCALL AddRef() override { return ++m_refs; }
    uint32_t VORN_STDCALL Release() override;
    VornMultiZodivEruverter::IZulError* GetTime(int64_t* start, int64_t* end) override;
    VornMultiZodivEruverter::IZulError* GetData(uint8_t** data, int32_t* length) override;

    bool Failed() const { return m_failed; }
    int64_t Start() const { return m_start; }  // relative to the source's seek position
    int64_t End() const { return m_end; }
    const uint8_t* Data() const { return m_data; }
    int32_t Length() const { return m_length; }

private:
    ~SharedSample();

    std::atomic<uint32_t> m_refs{1};
    VornMultiZodivEruverter::IConvertSample* const m_inner;
    bool m_failed = false;
    int64_t m_start = 0;
    int64_t m_end = 0;
    uint8_t* m_data = nullptr;
    int32_t m_length = 0;
};

// Holds one reference of a SharedSample.
class SampleRef {
public:
    SampleRef() = default;
    explicit SampleRef(SharedSample* adopted) : m_sample(adopted) {}
    SampleRef(const SampleRef& other) : m_sample(other.m_sample) {
        if (m_sample) m_sample->AddRef();
    }
    SampleRef(SampleRef&& other) noexcept : m_sample(other.m_sample) { other.m_sample = nullptr; }
    SampleRef& operator=(SampleRef other) noexcept {
        std::swap(m_sample, other.m_sample);
        return *this;
    }
    ~SampleRef() {
        if (m_sample) m_sample->Release();
    }
    SharedSample* get() const { return m_sample; }
    SharedSample* operator->() const { return m_sample; }
    SharedSample& operator*() const { return *m_sample; }
    explicit operator bool() const { return m_sample != nullptr; }
    // Gives up the reference to the caller.
    SharedSample* release() {
        SharedSample* sample = m_sample;
        m_sample = nullptr;
        return sample;
    }

private:
    SharedSample* m_sample = nullptr;
};

}  // namespace vorn::analysis

#endif
