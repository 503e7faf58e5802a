#include "codec/CodecManager.h"

#include "codec/CodecError.h"
#include "codec/ReadAheadSource.h"
#include "codec/CodecSource.h"
#include "VornCodec.h"
#include "platform/VornString.h"

extern "C" {
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

namespace VornMultiZodivEruverter {
namespace {

// Samples a read-ahead source holds: enough to ride out uneven decoding
// times, few enough that the pictures stay in the source's buffer pool.
constexpr size_t kSamplesAhead = 8;
// FFmpeg's largest single block: a picture within the format bounds (2^26
// pixels of up to four bytes, padded) fits; a size that a damaged header
// declares (a WAV's INFO chunk of 2 GB, say) is refused instead of taken.
constexpr size_t kMaxFfmpegBlock = size_t{512} << 20;

}  // namespace

bool CodecManagerInterfaces::Has(const VornCom::IID& iid) {
    return iid == VornCom::IID_IUnknown || iid == IID_IConvertManagerEx5 || iid == CLSID_VornConvertManager;
}

CVornCodecManager::CVornCodecManager() : CRefCounted(1) {
    // Both are FFmpeg's settings for the whole process. Failures reach the
    // caller as error objects, so FFmpeg's own log stays quiet.
    av_log_set_level(AV_LOG_QUIET);
    av_max_alloc(kMaxFfmpegBlock);
}

CVornCodecManager::~CVornCodecManager() {
    if (m_sink) m_sink->Release();
}

void CVornCodecManager::SetMessageSink(IMessageSink* sink) {
    if (sink) sink->AddRef();
    if (m_sink) m_sink->Release();
    m_sink = sink;
}

IZulError* CVornCodecManager::OpenSource(const void* source, uint32_t option, IConvertSource** out, int32_t) {
    const char* const where = "CVornCodecManager::OpenSource";
    if (!out) return CodecError(ErrInvalidArgument, where, "null pointer argument");
    *out = nullptr;
    if (!source) return CodecError(ErrInvalidArgument, where, "no file name");
    if (option & kVornCodecHostSource) {
        IConvertSource* host = static_cast<IConvertSource*>(const_cast<void*>(source));
        host->AddRef();
        *out = host;
        return nullptr;
    }
    const uint32_t stream = option & ~static_cast<uint32_t>(kVornCodecReadAhead | kVornCodecAllowReferences);
    if (stream != kVornCodecAudio && stream != kVornCodecVideo) {
        return CodecError(ErrInvalidArgument, where, "invalid option " + std::to_string(option));
    }
    const std::string path = VornPlatform::ToUtf8(static_cast<const VornChar*>(source));
    CVornCodecSource* opened = nullptr;
    IZulError* error = CVornCodecSource::Open(path, stream == kVornCodecVideo, (option & kVornCodecAllowReferences) != 0, &opened);
    if (error) {
        if (m_sink) m_sink->OnMessage(error->GetMessage());
        return error;
    }
    if (option & kVornCodecReadAhead) {
        *out = new CVornReadAheadSource(opened, kSamplesAhead);
        opened->Release();
    } else {
        *out = opened;
    }
    return nullptr;
}

}  // namespace VornMultiZodivEruverter
