/*
 * Stands in for a decoded stream whose samples arrive through a queue. The constructor copies the
 * stream's description, so later format queries are answered from the copy, while GetNextSample
 * takes samples from the queue. Reading goes forward once, and Seek only confirms the starting
 * point.
 */
#include "analysis/pass/ReplaySource.h"

#include <cstring>

#include "analysis/pass/PassError.h"

namespace vorn::analysis {

using namespace VornMultiZodivEruverter;

namespace {

// Bytes a stream format copies at most: a VIDEOINFOHEADER2.
constexpr int32_t kFormatBytes = 112;

}  // namespace

ReplaySource::ReplaySource(IConvertSource* decoded, int64_t start, size_t depth)
    : m_queue(depth), m_start(start), m_format(kFormatBytes, 0) {
    const VornCom::AM_MEDIA_TYPE* type = decoded->GetMediaType();
    if (type) {
        m_mediaType = *type;
        m_hasMediaType = true;
    }
    const VornCom::AM_MEDIA_TYPE* kind = m_hasMediaType ? &m_mediaType : nullptr;
    // The size fixed here is also the smallest buffer GetWaveFormat accepts later: 18 bytes for
    // audio, 112 otherwise, including when the media type is missing.
    const int32_t size = kind && kind->majorType == VornCom::MEDIATYPE_Audio ? 18 : kFormatBytes;
    m_format.resize(static_cast<size_t>(size));
    if (IZulError* error = decoded->GetWaveFormat(m_format.data(), size)) error->Release();
    m_duration = decoded->GetDuration();
    m_uncompressed = decoded->IsUncompressed();
}

VornCom::HResult VORN_STDCALL ReplaySource::QueryInterface(const VornCom::IID& iid, void** out) {
    if (!out) return VornCom::kEInvalidArg;
    *out = nullptr;
    if (iid != VornCom::IID_IUnknown) return VornCom::kENoInterface;
    AddRef();
    *out = static_cast<IUnknown*>(this);
    return VornCom::kSOk;
}

uint32_t VORN_STDCALL ReplaySource::Release() {
    // The count is kept in a local because m_refs is gone after the delete.
    const uint32_t count = --m_refs;
    if (count == 0) delete this;
    return count;
}

IZulError* ReplaySource::GetWaveFormat(void* destination, int32_t size) {
    if (!destination) {
        return new PassErrorObject(ErrInvalidArgument, "ReplaySource::GetWaveFormat", "null pointer argument");
    }
    if (size < static_cast<int32_t>(m_format.size())) {
        return new PassErrorObject(ErrInvalidArgument, "ReplaySource::GetWaveFormat", "buffer too small");
    }
    // A larger buffer gets a zeroed tail: 40 bytes for an audio format hold 18 copied and 22 zero.
    std::memset(destination, 0, static_cast<size_t>(size));
    std::memcpy(destination, m_format.data(), m_format.size());
    return nullptr;
}

IZulError* ReplaySource::Seek(int64_t start) {
    // Nothing is moved here, so any position but m_start is refused, and so is every seek once the
    // queue is closed.
    if (start != m_start || m_queue.Closed()) {
        return new PassErrorObject(ErrInvalidArgument, "ReplaySource::Seek",
                                   "a replayed stream is read once, from the start of the pass");
    }
    return nullptr;
}

// Ownership leaves the queue's pointer here, so the caller must release the sample; an empty
// pointer becomes null.
IConvertSample* ReplaySource::GetNextSample() { return m_queue.Pop().release(); }

}  // namespace vorn::analysis
