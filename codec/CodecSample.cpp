#include "CodecSample.h"

#include "CodecError.h"

#include <new>

namespace VornMultiZodivEruverter {
namespace {

// Enough for the pictures read ahead and those a reader holds.
constexpr size_t kMaxPooledBuffers = 12;

}  // namespace

std::unique_ptr<uint8_t[]> CBufferPool::Take(size_t size) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (size == m_size && !m_free.empty()) {
            std::unique_ptr<uint8_t[]> buffer = std::move(m_free.back());
            m_free.pop_back();
            return buffer;
        }
    }
    return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[size]);
}

void CBufferPool::Give(std::unique_ptr<uint8_t[]> buffer, size_t size) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (size != m_size) {
        m_free.clear();
        m_size = size;
    }
    if (m_free.size() < kMaxPooledBuffers) m_free.push_back(std::move(buffer));
}

CVornCodecSample::~CVornCodecSample() {
    if (m_pool && m_buffer) m_pool->Give(std::move(m_buffer), m_capacity);
}

VornCom::HResult VORN_STDCALL CVornCodecSample::QueryInterface(const VornCom::IID& iid, void** out) {
    if (!out) return VornCom::kEInvalidArg;
    if (iid != VornCom::IID_IUnknown) return VornCom::kENoInterface;
    AddRef();
    *out = static_cast<IConvertSample*>(this);
    return VornCom::kSOk;
}

uint32_t VORN_STDCALL CVornCodecSample::Release() {
    const int32_t count = --m_refs;
    if (count == 0) delete this;
    return static_cast<uint32_t>(count);
}

IZulError* CVornCodecSample::GetTime(int64_t* start, int64_t* end) {
    if (!m_failure.empty()) return CodecError(ErrExternalFailure, "CVornCodecSample::GetTime", m_failure);
    if (!start || !end) return CodecError(ErrInvalidArgument, "CVornCodecSample::GetTime", "null pointer argument");
    *start = m_start;
    *end = m_end;
    return nullptr;
}

IZulError* CVornCodecSample::GetData(uint8_t** data, int32_t* length) {
    if (!m_failure.empty()) return CodecError(ErrExternalFailure, "CVornCodecSample::GetData", m_failure);
    if (!data || !length) return CodecError(ErrInvalidArgument, "CVornCodecSample::GetData", "null pointer argument");
    *data = m_buffer ? m_buffer.get() + m_offset : nullptr;
    *length = static_cast<int32_t>(m_length);
    return nullptr;
}

}  // namespace VornMultiZodivEruverter
