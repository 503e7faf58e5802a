// One decoded sample: an audio buffer or a picture, or the report of a
// decoding failure that ended the stream.
#ifndef VORN_CODEC_CODECSAMPLE_H
#define VORN_CODEC_CODECSAMPLE_H

#include <cstddef>
#include <memory>
#include <string>

#include "codec/BufferPool.h"
#include "component/RefCounted.h"
#include "VornConvert.h"

struct AVFrame;

namespace VornMultiZodivEruverter {

// The planes of a YV12 picture of width x height at `base`: Y, then V, then
// U, each chroma plane chromaWidth x chromaHeight, no row padding.
struct Yv12Planes {
    uint8_t* y;
    uint8_t* v;
    uint8_t* u;
    int chromaWidth;
    int chromaHeight;
};
Yv12Planes Yv12Layout(uint8_t* base, int width, int height);
// Copies the planes of `frame` (yuv420p, at least width x height) into the
// YV12 layout at `base`.
void CopyToYv12(const AVFrame* frame, uint8_t* base, int width, int height);

// QueryInterface answers IUnknown only.
class CVornCodecSample final : public CRefCounted<IConvertSample, QueryTable<UnknownOnly>> {
public:
    // Times relative to the source's seek position, 100-ns units; the data
    // are the `length` bytes from `offset` in `buffer`, of `capacity` bytes,
    // which goes back to `pool` (may be null) with the sample.
    CVornCodecSample(int64_t start, int64_t end, std::unique_ptr<uint8_t[]> buffer, size_t offset, size_t length,
                     std::shared_ptr<CBufferPool> pool = nullptr, size_t capacity = 0)
        : CRefCounted(1), m_start(start), m_end(end), m_buffer(std::move(buffer)), m_offset(offset), m_length(length),
          m_pool(std::move(pool)), m_capacity(capacity) {}
    // A failure report: GetTime and GetData answer a new error object each.
    explicit CVornCodecSample(std::string failure) : CRefCounted(1), m_failure(std::move(failure)) {}

    IZulError* GetTime(int64_t* start, int64_t* end) override;
    // The first call fills the buffer of a deferred picture; one thread at a time.
    IZulError* GetData(uint8_t** data, int32_t* length) override;
    size_t Length() const { return m_length; }

    // Takes over `frame` (a decoded yuv420p picture of width x height, not
    // null) and copies it into the buffer as YV12 when the data are first
    // asked for, on the reader's thread: a source that reads ahead thus
    // leaves the copying to the core that then reads the picture.
    void DeferPicture(AVFrame* frame, int width, int height);

private:
    ~CVornCodecSample() override;

    int64_t m_start = 0;
    int64_t m_end = 0;
    std::unique_ptr<uint8_t[]> m_buffer;
    size_t m_offset = 0;
    size_t m_length = 0;
    std::shared_ptr<CBufferPool> m_pool;
    size_t m_capacity = 0;
    std::string m_failure;
    AVFrame* m_picture = nullptr;  // deferred: not yet copied into m_buffer
    int m_width = 0;
    int m_height = 0;
};

}  // namespace VornMultiZodivEruverter

#endif
