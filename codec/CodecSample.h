// One decoded sample: an audio buffer or a picture, or the report of a
// decoding failure that ended the stream.
#ifndef VORN_CODEC_CODECSAMPLE_H
#define VORN_CODEC_CODECSAMPLE_H

#include <string>
#include <vector>

#include "VornConvert.h"

namespace VornMultiZodivEruverter {

class CVornCodecSample final : public IConvertSample {
public:
    // Times relative to the source's seek position, 100-ns units.
    CVornCodecSample(int64_t start, int64_t end, std::vector<uint8_t> data)
        : m_start(start), m_end(end), m_data(std::move(data)) {}
    // A failure report: GetTime and GetData answer a new error object each.
    explicit CVornCodecSample(std::string failure) : m_failure(std::move(failure)) {}

    VornCom::HResult VORN_STDCALL QueryInterface(const VornCom::IID& iid, void** out) override;
    uint32_t VORN_STDCALL AddRef() override { return static_cast<uint32_t>(++m_refs); }
    uint32_t VORN_STDCALL Release() override;

    IZulError* GetTime(int64_t* start, int64_t* end) override;
    IZulError* GetData(uint8_t** data, int32_t* length) override;

private:
    virtual ~CVornCodecSample() = default;

    int32_t m_refs = 1;
    int64_t m_start = 0;
    int64_t m_end = 0;
    std::vector<uint8_t> m_data;
    std::string m_failure;
};

}  // namespace VornMultiZodivEruverter

#endif
