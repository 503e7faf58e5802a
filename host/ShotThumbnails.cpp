/*
 * Turns the shot list of a finished analysis into small JPEG files, decoding the recording again
 * for one picture per shot. WriteShotThumbnails makes the folder, opens the video source and sizes
 * one encoder from its format. Then, per shot, it seeks, checks the sample's size, shrinks the
 * three planes straight into the encoder's frame, encodes and writes. The frame and packet are
 * reused from shot to shot, so Open must succeed before Frame or Encode is called. The first
 * failure ends the run with a message, and thumbnails written before it stay on disk.
 */
#include "host/ShotThumbnails.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "analysis/Released.h"
#include "analysis/output/ResultWriter.h"
#include "platform/VornString.h"

namespace VornHost {

namespace {

using vorn::analysis::Hns;
using vorn::analysis::Released;

// JPEG quality scale of the encoder (2 best .. 31 worst).
constexpr int kJpegQuality = 4;

// Uses up the caller's reference: the text is copied out before Release, and the error must not be
// touched afterwards.
std::string ErrorText(IZulError* error) {
    const std::string text = VornPlatform::ToUtf8(error->GetMessage());
    error->Release();
    return text;
}

// Video levels (luma 16..235, chroma 16..240 about 128) to the JPEG's full range.
struct Levels {
    // The sample value that maps to the base of the full range: black for luma, neutral for
    // chroma.
    int offset;
    int range;
};
constexpr Levels kLumaLevels{16, 219};
constexpr Levels kChromaLevels{128, 224};

// Area means of a plane of w x h samples into the frame's plane of tw x th,
// widened from video levels to full range.
void Downscale(const uint8_t* source, int stride, int w, int h, uint8_t* target, int targetStride, int tw, int th,
               Levels levels) {
    // Chroma stays centred on 128 after widening, while luma starts at 0.
    const int base = levels.offset == kLumaLevels.offset ? 0 : 128;
    for (int ty = 0; ty < th; ++ty) {
        const int y0 = ty * h / th;
        // At least one row is read even where the target has more rows than the source. When
        // shrinking, neighbouring boxes meet without overlap: 1080 rows to 90 gives 12 rows each.
        const int y1 = std::max(y0 + 1, (ty + 1) * h / th);
        for (int tx = 0; tx < tw; ++tx) {
            const int x0 = tx * w / tw;
            const int x1 = std::max(x0 + 1, (tx + 1) * w / tw);
            unsigned sum = 0;
            for (int y = y0; y < y1; ++y) {
                for (int x = x0; x < x1; ++x) sum += source[static_cast<size_t>(y) * stride + x];
            }
            const int count = (y1 - y0) * (x1 - x0);
            const int mean = (static_cast<int>(sum) + count / 2) / count;
            // Half the range is added to round. Luma 235 gives (219 * 255 + 109) / 219 = 255;
            // chroma 240 gives 128 + 128 = 256, which the clamp below brings back to 255.
            const int full = base + ((mean - levels.offset) * 255 + levels.range / 2) / levels.range;
            target[static_cast<size_t>(ty) * targetStride + tx] = static_cast<uint8_t>(std::clamp(full, 0, 255));
        }
    }
}

// Owns its three FFmpeg objects through raw pointers, hence no copying. The free functions accept
// null, so an Open that failed halfway is cleaned up too.
class JpegEncoder {
public:
    JpegEncoder() = default;
    JpegEncoder(const JpegEncoder&) = delete;
    JpegEncoder& operator=(const JpegEncoder&) = delete;
    ~JpegEncoder() {
        av_packet_free(&m_packet);
        av_frame_free(&m_frame);
        avcodec_free_context(&m_context);
    }

    bool Open(int width, int height) {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
        if (!codec || !(m_context = avcodec_alloc_context3(codec))) return false;
        m_context->width = width;
        m_context->height = height;
        // Full-range 4:2:0, the reason Downscale widens the video levels.
        m_context->pix_fmt = AV_PIX_FMT_YUVJ420P;
        m_context->time_base = {1, 25};
        // Selects constant quality instead of a bit rate; the quality is then given in lambda
        // units, on the context and again on the frame.
        m_context->flags |= AV_CODEC_FLAG_QSCALE;
        m_context->global_quality = FF_QP2LAMBDA * kJpegQuality;
        if (avcodec_open2(m_context, codec, nullptr) < 0) return false;
        m_frame = av_frame_alloc();
        m_packet = av_packet_alloc();
        if (!m_frame || !m_packet) return false;
        m_frame->format = AV_PIX_FMT_YUVJ420P;
        m_frame->width = width;
        m_frame->height = height;
        m_frame->quality = m_context->global_quality;
        // The buffer's size follows from the format, width and height, so these must be set first.
        return av_frame_get_buffer(m_frame, 0) >= 0;
    }

    AVFrame* Frame() { return m_frame; }

    // The JPEG file of the frame; empty on failure.
    std::vector<uint8_t> Encode() {
        std::vector<uint8_t> bytes;
        if (avcodec_send_frame(m_context, m_frame) < 0) return bytes;
        // One picture in gives one packet out, so the encoder is never drained between shots.
        if (avcodec_receive_packet(m_context, m_packet) == 0) {
            bytes.assign(m_packet->data, m_packet->data + m_packet->size);
            av_packet_unref(m_packet);
        }
        ++m_frame->pts;
        return bytes;
    }

private:
    AVCodecContext* m_context = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
};

}  // namespace

bool WriteShotThumbnails(const Libraries& libraries, const vorn::analysis::AnalysisResult& result,
                         const std::string& dir, std::string* message) {
    std::error_code failed;
    std::filesystem::create_directories(dir, failed);
    if (failed) {
        *message = "cannot make the folder '" + dir + "'";
        return false;
    }
    IZulError* error = nullptr;
    Released<IConvertSource> video;
    video.object = libraries.OpenSource(result.file, kVornCodecVideo, &error);
    if (error) {
        *message = ErrorText(error);
        return false;
    }
    VornCom::VIDEOINFOHEADER2 format{};
    if ((error = video.object->GetWaveFormat(&format, sizeof format))) {
        *message = ErrorText(error);
        return false;
    }
    const int width = format.bmiHeader.width;
    // A bitmap header may carry a negative height to mark top-down rows.
    const int height = std::abs(format.bmiHeader.height);
    if (width < 2 || height < 2) {
        *message = "the recording's pictures have no size";
        return false;
    }
    // Never enlarges a narrow picture. Clearing the lowest bit keeps both sides even, so the
    // chroma planes are exactly half: 1280 x 718 gives 160 x 89, made 88.
    const int thumbWidth = std::min(kThumbnailWidth, width) & ~1;
    const int thumbHeight = std::max(2, (thumbWidth * height / width) & ~1);
    JpegEncoder encoder;
    if (!encoder.Open(thumbWidth, thumbHeight)) {
        *message = "FFmpeg's JPEG encoder cannot be opened";
        return false;
    }
    // Rounded up as the source does for odd sizes; rounding down would shift the start of the U
    // plane.
    const int chromaWidth = (width + 1) / 2;
    const int chromaHeight = (height + 1) / 2;
    const size_t lumaBytes = static_cast<size_t>(width) * height;
    const size_t chromaBytes = static_cast<size_t>(chromaWidth) * chromaHeight;
    const std::vector<vorn::analysis::Shot>& shots = result.stages.shots.shots;
    for (size_t i = 0; i < shots.size(); ++i) {
        const Hns middle = shots[i].start + (shots[i].end - shots[i].start) / 2;
        if ((error = video.object->Seek(middle))) {
            *message = ErrorText(error);
            return false;
        }
        Released<IConvertSample> sample;
        sample.object = video.object->GetNextSample();
        uint8_t* data = nullptr;
        int32_t length = 0;
        // The order matters: GetData needs a sample, and error is still null from Seek if there is
        // none, which selects the "no picture" text. A decoding failure arrives here as GetData's
        // error.
        if (!sample.object || (error = sample.object->GetData(&data, &length)) || !data ||
            static_cast<size_t>(length) < lumaBytes + 2 * chromaBytes) {
            *message = error ? ErrorText(error) : "no picture at " + vorn::analysis::ClockText(middle);
            return false;
        }
        AVFrame* frame = encoder.Frame();
        // The encoder may still hold a reference to the last picture's buffer; this gives the
        // frame its own again, so the plane pointers are read only afterwards.
        if (av_frame_make_writable(frame) < 0) {
            *message = "no memory for a thumbnail";
            return false;
        }
        // YV12: Y, then V, then U.
        Downscale(data, width, width, height, frame->data[0], frame->linesize[0], thumbWidth, thumbHeight,
                  kLumaLevels);
        // The frame wants U before V, the reverse of the source, so its second plane is read from
        // behind V. Swapping the two would exchange blue and red tints.
        Downscale(data + lumaBytes + chromaBytes, chromaWidth, chromaWidth, chromaHeight, frame->data[1],
                  frame->linesize[1], thumbWidth / 2, thumbHeight / 2, kChromaLevels);
        Downscale(data + lumaBytes, chromaWidth, chromaWidth, chromaHeight, frame->data[2], frame->linesize[2],
                  thumbWidth / 2, thumbHeight / 2, kChromaLevels);
        const std::vector<uint8_t> jpeg = encoder.Encode();
        const std::filesystem::path path = std::filesystem::path(dir) / vorn::analysis::ShotThumbnailName(i + 1);
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
        // Flushing here brings out a failed open or a full disk while it can still be reported. An
        // encoding failure, seen as empty bytes, gets the same message.
        if (jpeg.empty() || !file.flush()) {
            *message = "cannot write '" + path.string() + "'";
            return false;
        }
    }
    return true;
}

}  // namespace VornHost
