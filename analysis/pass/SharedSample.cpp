/*
 * Reads the inner sample's time and data once, in the constructor, and then answers GetTime and
 * GetData from the stored values; only a failed read or a null argument sends a call back to the
 * inner sample.
 */
#include "analysis/pass/SharedSample.h"

namespace vorn::analysis {

using namespace VornMultiZodivEruverter;

SharedSample::SharedSample(IConvertSample* inner) : m_inner(inner) {
    if (IZulError* error = m_inner->GetTime(&m_start, &m_end)) {
        error->Release();
        m_failed = true;
        // The data is not asked for after a failed time, so m_data stays null and m_length 0.
        return;
    }
    if (IZulError* error = m_inner->GetData(&m_data, &m_length)) {
        error->Release();
        m_failed = true;
    }
}

SharedSample::~SharedSample() { m_inner->Release(); }

VornCom::HResult VORN_STDCALL SharedSample::QueryInterface(const VornCom::IID& iid, void** out) {
    if (!out) return VornCom::kEInvalidArg;
    *out = nullptr;
    if (iid != VornCom::IID_IUnknown) return VornCom::kENoInterface;
    AddRef();
    *out = static_cast<IUnknown*>(this);
    return VornCom::kSOk;
}

uint32_t VORN_STDCALL SharedSample::Release() {
    // The decrement's own result decides, as another thread may change m_refs before a second
    // read.
    const uint32_t count = --m_refs;
    if (count == 0) delete this;
    return count;
}

IZulError* SharedSample::GetTime(int64_t* start, int64_t* end) {
    if (m_failed || !start || !end) return m_inner->GetTime(start, end);
    *start = m_start;
    *end = m_end;
    return nullptr;
}

IZulError* SharedSample::GetData(uint8_t** data, int32_t* length) {
    if (m_failed || !data || !length) return m_inner->GetData(data, length);
    *data = m_data;
    *length = m_length;
    return nullptr;
}

}  // namespace vorn::analysis
