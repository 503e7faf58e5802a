/*
 * Lays out pictures as YV12 and serves the data and times of a decoded sample. A deferred picture
 * is copied on the first GetData, and the buffer returns to its pool when the sample is destroyed.
 */
#include "codec/CodecSample.h"

#include "codec/CodecError.h"

#include <new>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
}

namespace VornMultiZodivEruverter {
Yv12Planes Yv12Layout(uint8_t* base, int width, int height) {
    Yv12Planes planes{};
    planes.chromaWidth = (width + 1) / 2;
    planes.chromaHeight = (height + 1) / 2;
    planes.y = base;
    // For 5 x 3, Y takes bytes 0 to 14, V starts at 15, U at 21, and the picture ends at 27.
    planes.v = base + static_cast<size_t>(width) * height;
    planes.u = planes.v + static_cast<size_t>(planes.chromaWidth) * planes.chromaHeight;
    return planes;
}

void CopyToYv12(const AVFrame* frame, uint8_t* base, int width, int height) {
    const Yv12Planes to = Yv12Layout(base, width, height);
    const int cw = to.chromaWidth;
    const int ch = to.chromaHeight;
    av_image_copy_plane(to.y, width, frame->data[0], frame->linesize[0], width, height);
    // FFmpeg's plane 1 is U, which YV12 stores last.
    av_image_copy_plane(to.u, cw, frame->data[1], frame->linesize[1], cw, ch);
    av_image_copy_plane(to.v, cw, frame->data[2], frame->linesize[2], cw, ch);
}

CVornCodecSample::~CVornCodecSample() {
    av_frame_free(&m_picture);
    // The sample shares ownership of the pool, so the pool still exists here even if the source is
    // gone.
    if (m_pool && m_buffer) m_pool->Give(std::move(m_buffer), m_capacity);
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
    // Freeing the frame clears m_picture, so later calls skip the copy and return the same bytes.
    if (m_picture) {
        CopyToYv12(m_picture, m_buffer.get(), m_width, m_height);
        av_frame_free(&m_picture);
    }
    *data = m_buffer ? m_buffer.get() + m_offset : nullptr;
    *length = static_cast<int32_t>(m_length);
    return nullptr;
}

void CVornCodecSample::DeferPicture(AVFrame* frame, int width, int height) {
    // Drops a picture deferred earlier; with none, this does nothing.
    av_frame_free(&m_picture);
    m_picture = frame;
    m_width = width;
    m_height = height;
}

}  // namespace VornMultiZodivEruverter
