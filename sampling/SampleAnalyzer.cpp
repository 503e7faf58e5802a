#include "sampling/SampleAnalyzer.h"

#include <cstdint>

#include "component/RefCounted.h"

namespace VornMultiZodivEruverter {

HResult VORN_STDCALL CSampleAnalyzer::QueryInterface(const VornCom::IID&, void** out) { return QueryRefused(out); }

int32_t CSampleAnalyzer::PictureSize(const VornPropertyBag::NativeVideoInfo& format) {
    const int64_t size = static_cast<int64_t>(format.bmiHeader.width) * format.bmiHeader.height;
    return size >= 1 && size <= INT32_MAX ? static_cast<int32_t>(size) : 0;
}

uint32_t VORN_STDCALL CSampleAnalyzer::AddRef() { return static_cast<uint32_t>(++m_refCount); }

uint32_t VORN_STDCALL CSampleAnalyzer::Release() {
    const int32_t count = --m_refCount;
    if (count <= 0) {
        delete this;
        return 0;
    }
    return static_cast<uint32_t>(count);
}

}  // namespace VornMultiZodivEruverter
