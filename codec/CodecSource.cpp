/*
 * Reads one audio or video stream of a local file through FFmpeg and hands it out as 16-bit PCM or
 * YV12 samples, timed from the last seek position. Open probes the file, picks the stream, opens a
 * decoder and describes the output format. Seek moves the demuxer and resets the reading state,
 * and GetNextSample feeds packets to the decoder until AudioSample or VideoSample yields a sample.
 * The state goes from Reading to Draining when the input runs out and then to Ended, which only a
 * successful seek leaves. Failures while reading come back as samples that carry an error text.
 */
#include "codec/CodecSource.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "codec/CodecError.h"
#include "codec/CodecSample.h"
#include "VornCodec.h"
#include "platform/TimeMath.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avstring.h>
#include <libavutil/cpu.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace VornMultiZodivEruverter {
namespace {

// The time base of the 100-ns units used for positions, durations and sample times.
constexpr AVRational kHnsBase = {1, static_cast<int>(kHnsPerSecond)};
// Decoding errors in a row that end the stream.
constexpr int kMaxConsecutiveErrors = 64;
// Seeks that land past their target are retried this often, further back each time.
constexpr int kMaxSeekRetries = 4;

constexpr VornCom::GUID kSubtypeYv12 = {0x32315659, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
constexpr VornCom::GUID kFormatVideoInfo2 = {
    0xF72A76A0, 0xEB0A, 0x11D0, {0xAC, 0xE4, 0x00, 0x00, 0xC0, 0xCC, 0x16, 0xBA}};

// Demuxers that read nothing but the file they are given: no playlists,
// concatenation lists, image sequences by pattern, manifests or references
// to other files or URLs. Any other format is refused unless the caller
// allows references.
constexpr const char kLocalDemuxers[] =
    "matroska,webm,mov,mp4,m4a,3gp,3g2,mj2,avi,mpegts,mpeg,mpegvideo,flv,live_flv,asf,ogg,wav,w64,mp3,aac,"
    "ac3,eac3,flac,h264,hevc,m4v,vc1,av1,obu,ivf,dts,dtshd,truehd,mlp,mxf,nut,aiff,caf,au,amr,amrnb,amrwb,wv,"
    "ape,tta,tak,dv,gxf,mjpeg,rm,wtv,yuv4mpegpipe,mpc,mpc8,ogg,opus,spdif,loas,latm,xwma,voc,sox,smjpeg";

// A demuxer's name may itself be a list, such as "mov,mp4,m4a,3gp,3g2,mj2"; one common entry is
// enough.
bool IsLocalDemuxer(const char* name) { return name && av_match_list(name, kLocalDemuxers, ',') > 0; }

std::string ErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_strerror(code, text, sizeof text);
    return text;
}

const char* StreamKind(bool video) { return video ? "video" : "audio"; }

// A black yuv420p frame of width x height; null when memory is short. A row
// that a converter leaves unwritten (the last chroma row of yuyv422 at an odd
// height) thus stays neutral.
AVFrame* BlackPicture(int width, int height) {
    AVFrame* frame = av_frame_alloc();
    if (!frame) return nullptr;
    // Format and size must be set before av_frame_get_buffer, which derives the planes from them.
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = width;
    frame->height = height;
    if (av_frame_get_buffer(frame, 0) < 0) {
        av_frame_free(&frame);
        return nullptr;
    }
    const size_t chromaRows = static_cast<size_t>((height + 1) / 2);
    // 16 for luma and 128 for chroma is black in limited range. Whole rows are filled, padding
    // included.
    std::memset(frame->data[0], 16, static_cast<size_t>(frame->linesize[0]) * static_cast<size_t>(height));
    std::memset(frame->data[1], 128, static_cast<size_t>(frame->linesize[1]) * chromaRows);
    std::memset(frame->data[2], 128, static_cast<size_t>(frame->linesize[2]) * chromaRows);
    return frame;
}

}  // namespace

CVornCodecSource::CVornCodecSource(bool video, std::string path)
    : CRefCounted(1), m_video(video), m_path(std::move(path)) {}

// FFmpeg's free functions accept null, so this also clears up a source whose OpenFile gave up
// halfway.
CVornCodecSource::~CVornCodecSource() {
    sws_freeContext(m_scaler);
    swr_free(&m_resampler);
    av_frame_free(&m_frame);
    av_frame_free(&m_converted);
    av_packet_free(&m_packet);
    avcodec_free_context(&m_decoder);
    avformat_close_input(&m_format);
}

IZulError* CVornCodecSource::Open(const std::string& path, bool video, bool allowReferences,
                                  CVornCodecSource** out) {
    *out = nullptr;
    // Starts with one reference, which passes to the caller on success; on failure the Release
    // below drops it and *out stays null.
    CVornCodecSource* source = new CVornCodecSource(video, path);
    source->m_allowReferences = allowReferences;
    if (IZulError* error = source->OpenFile()) {
        source->Release();
        return error;
    }
    *out = source;
    return nullptr;
}

// Each step needs the one before: the probe gives the format, the format the streams, the chosen
// stream the decoder, and the decoder the size or sample rate for the media type. An early return
// leaves the clearing up to the destructor.
IZulError* CVornCodecSource::OpenFile() {
    const char* const where = "CVornCodecSource::Open";
    const std::string quoted = "'" + m_path + "'";
    const AVInputFormat* format = nullptr;
    // The format found here is passed to avformat_open_input, which then does not choose one of
    // its own.
    if (IZulError* refused = ProbeLocalFile(&format)) return refused;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    // The probe has already checked the outer format; the whitelist also binds demuxers that
    // FFmpeg opens inside it.
    if (!m_allowReferences) av_dict_set(&options, "format_whitelist", kLocalDemuxers, 0);
    // Keeps the mov demuxer from following data references to other files, even when the caller
    // allows references.
    av_dict_set(&options, "enable_drefs", "0", 0);
    int result = avformat_open_input(&m_format, m_path.c_str(), format, &options);
    // Options that the demuxer did not take, such as enable_drefs outside mov, are still in the
    // dictionary and are freed here.
    av_dict_free(&options);
    if (result < 0) return CodecError(ErrExternalFailure, where, "cannot open " + quoted + ": " + ErrorText(result));
    // Reads ahead into the file, since some formats do not give all stream parameters in their
    // header.
    result = avformat_find_stream_info(m_format, nullptr);
    if (result < 0) {
        return CodecError(ErrExternalFailure, where, "cannot read the streams of " + quoted + ": " + ErrorText(result));
    }
    const AVMediaType type = m_video ? AVMEDIA_TYPE_VIDEO : AVMEDIA_TYPE_AUDIO;
    const AVCodec* codec = nullptr;
    result = av_find_best_stream(m_format, type, -1, -1, &codec, 0);
    // The cover picture of a music file is a video stream to FFmpeg, but counts here as no video.
    if (result >= 0 && (m_format->streams[result]->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
        result = AVERROR_STREAM_NOT_FOUND;
    }
    // Told apart from a stream that is not there, so that the message names the real cause.
    if (result == AVERROR_DECODER_NOT_FOUND) {
        return CodecError(ErrExternalFailure, where, std::string("no decoder for the ") + StreamKind(m_video) +
                                                         " stream of " + quoted);
    }
    if (result < 0) {
        // A stream whose parameters could not be read is there but unusable.
        for (unsigned i = 0; i < m_format->nb_streams; ++i) {
            const AVStream* stream = m_format->streams[i];
            if (stream->codecpar->codec_type == type && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
                return CodecError(ErrExternalFailure, where, std::string("cannot decode the ") + StreamKind(m_video) +
                                                                 " stream of " + quoted + ": format unknown");
            }
        }
        // Reached only when the file holds no stream of the kind apart from cover pictures; hence
        // a different code from that of a stream that cannot be decoded.
        return CodecError(ErrInvalidArgument, where, std::string("no ") + StreamKind(m_video) + " stream in " + quoted);
    }
    m_streamIndex = result;
    m_stream = m_format->streams[result];
    for (unsigned i = 0; i < m_format->nb_streams; ++i) {
        // The demuxer then drops the packets of the other streams itself.
        if (static_cast<int>(i) != m_streamIndex) m_format->streams[i]->discard = AVDISCARD_ALL;
    }

    m_codec = codec;
    m_packet = av_packet_alloc();
    m_frame = av_frame_alloc();
    if (!m_packet || !m_frame) return CodecError(ErrNoResource, where, "out of memory");
    // Pictures are decoded on several threads: a few cores fewer than
    // FFmpeg's own choice (one more than there are cores it may use), which stay with
    // the reader of the pictures and its host. Those threads start with the
    // first picture asked for (a decoder on one thread checks the stream
    // here): threads that idled since the file was opened are slow to get
    // cores again, as after the audio scan of the audio-video framework.
    const int cores = av_cpu_count();  // the cores this process may run on
    // With 16 cores 13 threads decode, with 8 cores 5. At up to 4 cores, and for audio, 0 leaves
    // the number to FFmpeg.
    m_decoderThreads = m_video && cores > 4 ? cores - 3 : 0;
    // For video this decoder only checks the stream and supplies the picture size; the first
    // GetNextSample replaces it.
    result = OpenDecoder(m_video ? 1 : m_decoderThreads);
    if (result == AVERROR(ENOMEM)) return CodecError(ErrNoResource, where, "out of memory");
    if (result < 0) {
        return CodecError(ErrExternalFailure, where, std::string("cannot open the ") + StreamKind(m_video) +
                                                         " decoder of " + quoted + ": " + ErrorText(result));
    }
    m_threadsPending = m_video;

    // Times count from the start of the file's content: if its stamps begin at 1.4 s, that moment
    // is position 0. The sample methods subtract this origin and SeekDemuxer adds it back.
    m_originUs = m_format->start_time != AV_NOPTS_VALUE ? m_format->start_time : 0;
    // The container's duration goes first and the stream's own is the fallback.
    if (m_format->duration != AV_NOPTS_VALUE && m_format->duration > 0) {
        m_durationHns = av_rescale_q(m_format->duration, AV_TIME_BASE_Q, kHnsBase);
    } else if (m_stream->duration != AV_NOPTS_VALUE && m_stream->duration > 0) {
        m_durationHns = av_rescale_q(m_stream->duration, m_stream->time_base, kHnsBase);
    }
    return m_video ? SetUpVideo() : SetUpAudio();
}

// Finds the format of the file with a separate handle, which is closed again before the real
// opening. On success *format is set and the result is null.
IZulError* CVornCodecSource::ProbeLocalFile(const AVInputFormat** format) {
    const char* const where = "CVornCodecSource::Open";
    const std::string quoted = "'" + m_path + "'";
    const char* protocol = avio_find_protocol_name(m_path.c_str());
    // Checked before anything is opened, so a URL is refused without a connection being made. A
    // plain path yields either "file" or no protocol.
    if (protocol && std::strcmp(protocol, "file") != 0) {
        return CodecError(ErrInvalidArgument, where,
                          "refused " + quoted + ": only local files are read, not the '" + protocol + "' protocol");
    }
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVIOContext* io = nullptr;
    int result = avio_open2(&io, m_path.c_str(), AVIO_FLAG_READ, nullptr, &options);
    av_dict_free(&options);
    if (result < 0) return CodecError(ErrExternalFailure, where, "cannot open " + quoted + ": " + ErrorText(result));
    // Judges by the content, with the path as a hint; the zeros stand for no offset and FFmpeg's
    // default limit on the bytes probed.
    result = av_probe_input_buffer2(io, format, m_path.c_str(), nullptr, 0, 0);
    avio_closep(&io);
    if (result < 0) return CodecError(ErrExternalFailure, where, "cannot open " + quoted + ": " + ErrorText(result));
    if (!m_allowReferences && !IsLocalDemuxer((*format)->name)) {
        return CodecError(ErrInvalidArgument, where,
                          "refused " + quoted + ": a '" + (*format)->name +
                              "' file may name other files or URLs, which are not opened");
    }
    return nullptr;
}

// Replaces the current decoder, if any, by a new one set up from the stream's parameters. Returns
// a negative FFmpeg code on failure; the destructor frees what was allocated.
int CVornCodecSource::OpenDecoder(int threads) {
    avcodec_free_context(&m_decoder);
    m_decoder = avcodec_alloc_context3(m_codec);
    if (!m_decoder) return AVERROR(ENOMEM);
    int result = avcodec_parameters_to_context(m_decoder, m_stream->codecpar);
    if (result < 0) return result;
    // Tells the decoder the unit of the packets' time stamps.
    m_decoder->pkt_timebase = m_stream->time_base;
    m_decoder->thread_count = threads;
    // Permits both kinds of threading; the decoder uses those it supports.
    m_decoder->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    return avcodec_open2(m_decoder, m_codec, nullptr);
}

// The output keeps the channel count and rate found at opening and changes only the sample type to
// 16 bits. Frames that differ later are converted to this format by ConfigureResampler.
IZulError* CVornCodecSource::SetUpAudio() {
    const int channels = m_decoder->ch_layout.nb_channels;
    const int rate = m_decoder->sample_rate;
    if (channels <= 0 || channels > 64 || rate <= 0) {
        return CodecError(ErrInvalidArgument, "CVornCodecSource::Open", "invalid audio format in '" + m_path + "'");
    }
    if (static_cast<uint32_t>(rate) > VornCom::kMaxSamplesPerSec) {
        return CodecError(ErrInvalidArgument, "CVornCodecSource::Open",
                          "refused '" + m_path + "': " + std::to_string(rate) + " samples per second lie beyond the " +
                              "supported " + std::to_string(VornCom::kMaxSamplesPerSec));
    }
    VornCom::DescribePcm16(static_cast<uint16_t>(channels), static_cast<uint32_t>(rate), &m_wave, &m_mediaType);
    return nullptr;
}

IZulError* CVornCodecSource::SetUpVideo() {
    const int width = m_decoder->width;
    const int height = m_decoder->height;
    if (width <= 0 || height <= 0) {
        return CodecError(ErrInvalidArgument, "CVornCodecSource::Open", "invalid picture size in '" + m_path + "'");
    }
    // The product is formed in 64 bits, so it cannot overflow before it is compared.
    if (width > VornCom::kMaxPictureSide || height > VornCom::kMaxPictureSide ||
        int64_t{width} * height > VornCom::kMaxPicturePixels) {
        return CodecError(ErrInvalidArgument, "CVornCodecSource::Open",
                          "refused '" + m_path + "': pictures of " + std::to_string(width) + " x " +
                              std::to_string(height) + " lie beyond the supported " +
                              std::to_string(VornCom::kMaxPictureSide) + " pixels a side and " +
                              std::to_string(VornCom::kMaxPicturePixels) + " pixels");
    }
    // Rounded up as in Yv12Layout, which must agree with this size. For 720 x 576 it is 414,720 +
    // 2 x 103,680 = 622,080 bytes.
    const int64_t chroma = int64_t{(width + 1) / 2} * ((height + 1) / 2);
    const int64_t pictureBytes = int64_t{width} * height + 2 * chroma;

    AVRational rate = m_stream->avg_frame_rate;
    // Without an average rate in the stream, FFmpeg's guess is used; if that is unknown too,
    // avgTimePerFrame becomes 0 and VideoSample falls back on 25 pictures a second.
    if (rate.num <= 0 || rate.den <= 0) rate = av_guess_frame_rate(m_format, m_stream, nullptr);
    AVRational aspect = av_guess_sample_aspect_ratio(m_format, m_stream, nullptr);
    // An unknown pixel shape is taken as square.
    if (aspect.num <= 0 || aspect.den <= 0) aspect = {1, 1};
    int pictureX = 0;
    int pictureY = 0;
    // Picture shape from pixel shape: 720 x 576 with pixels of 16:15 gives 11520:8640, reduced to
    // 4:3.
    av_reduce(&pictureX, &pictureY, int64_t{width} * aspect.num, int64_t{height} * aspect.den, 1 << 30);

    VornCom::VIDEOINFOHEADER2& info = m_videoInfo;
    info.source = {0, 0, width, height};
    info.target = {0, 0, width, height};
    const int64_t bitRate = m_stream->codecpar->bit_rate;
    // A bit rate that is unknown or does not fit into 32 bits is given as 0.
    info.bitRate = bitRate > 0 && bitRate <= UINT32_MAX ? static_cast<uint32_t>(bitRate) : 0;
    // At 25 pictures a second this is 400,000 units, or 40 ms.
    info.avgTimePerFrame = rate.num > 0 && rate.den > 0 ? av_rescale(kHnsPerSecond, rate.den, rate.num) : 0;
    info.pictAspectRatioX = static_cast<uint32_t>(pictureX);
    info.pictAspectRatioY = static_cast<uint32_t>(pictureY);
    info.bmiHeader.size = sizeof info.bmiHeader;
    info.bmiHeader.width = width;
    info.bmiHeader.height = height;
    info.bmiHeader.planes = 1;
    info.bmiHeader.bitCount = 12;
    info.bmiHeader.compression = VornCom::kFourccYV12;
    info.bmiHeader.sizeImage = static_cast<uint32_t>(pictureBytes);

    m_mediaType.majorType = VornCom::MEDIATYPE_Video;
    m_mediaType.subType = kSubtypeYv12;
    m_mediaType.fixedSizeSamples = 1;
    m_mediaType.sampleSize = static_cast<uint32_t>(pictureBytes);
    m_mediaType.formatType = kFormatVideoInfo2;
    m_mediaType.formatSize = sizeof m_videoInfo;
    // Points into this object, so the media type's format block is valid only as long as the
    // source lives.
    m_mediaType.format = reinterpret_cast<uint8_t*>(&m_videoInfo);
    return nullptr;
}

// Serves both kinds of stream: a video source fills in its picture header instead of a wave
// format. A larger buffer is allowed and its rest is zeroed.
IZulError* CVornCodecSource::GetWaveFormat(void* destination, int32_t size) {
    const char* const where = "CVornCodecSource::GetWaveFormat";
    const int32_t needed = m_video ? static_cast<int32_t>(sizeof m_videoInfo) : static_cast<int32_t>(sizeof m_wave);
    if (!destination) return CodecError(ErrInvalidArgument, where, "null pointer argument");
    if (size < needed) return CodecError(ErrInvalidArgument, where, "buffer too small");
    std::memset(destination, 0, static_cast<size_t>(size));
    std::memcpy(destination, m_video ? static_cast<const void*>(&m_videoInfo) : &m_wave, static_cast<size_t>(needed));
    return nullptr;
}

// Moves the demuxer to a position and drops all that was decoded ahead. m_seekHns, the position
// the caller asked for, is left alone, because RetrySeekEarlier comes here with earlier positions.
bool CVornCodecSource::SeekDemuxer(int64_t positionHns) {
    const int64_t origin = av_rescale_q(m_originUs, AV_TIME_BASE_Q, m_stream->time_base);
    // From 100-ns units to the stream's own time base, then shifted by the origin of the file.
    const int64_t target = av_rescale_q(positionHns, kHnsBase, m_stream->time_base) + origin;
    // The target is also the upper bound, which asks for a point at or before it; decoding then
    // runs forward to the target.
    int result = avformat_seek_file(m_format, m_streamIndex, INT64_MIN, target, target, 0);
    if (result < 0) result = av_seek_frame(m_format, m_streamIndex, target, AVSEEK_FLAG_BACKWARD);
    // Going back to the start can still work by byte position where seeking by time fails.
    if (result < 0 && positionHns == 0) result = av_seek_frame(m_format, -1, 0, AVSEEK_FLAG_BYTE);
    if (result < 0) return false;
    // Without the flush, pictures from the old position would come out after the seek, and a
    // drained decoder would take no more packets.
    avcodec_flush_buffers(m_decoder);
    if (m_resampler) swr_init(m_resampler);  // drops what it buffered
    // Where this attempt aimed; RetrySeekEarlier gives up once it is 0, as nothing lies before it.
    m_seekFromHns = positionHns;
    m_state = State::Reading;
    m_packetPending = false;
    m_haveNextSample = false;
    m_firstAfterSeek = true;
    m_consecutiveErrors = 0;
    return true;
}

// Sets the zero point of all later sample times. It also lifts an earlier Stop and restarts a
// stream that has ended.
IZulError* CVornCodecSource::Seek(int64_t start) {
    const char* const where = "CVornCodecSource::Seek";
    if (start < 0) return CodecError(ErrInvalidArgument, where, "invalid seek position");
    m_stopped = false;
    m_seekHns = start;
    m_seekRetries = 0;
    // Rounded up so that the first audio sample does not lie before the position: at 48,000 a
    // second, position 1 (100 ns) gives sample 1.
    m_targetSample = m_video ? 0 : av_rescale_rnd(start, m_wave.samplesPerSec, kHnsPerSecond, AV_ROUND_UP);
    // The time given to the first picture if it has no time stamp.
    m_nextPictureHns = start;
    if (!SeekDemuxer(start)) {
        // After a failed seek GetNextSample returns null instead of reading on from an undefined
        // place.
        m_state = State::Ended;
        return CodecError(ErrExternalFailure, where, "cannot seek in '" + m_path + "'");
    }
    return nullptr;
}

// Called when the first frame after a seek starts past the target. The first three retries aim 4,
// 16 and 64 s before the wanted position, so for 100 s they start at 96, 84 and 36 s, and not
// below 0. True means that the demuxer has moved: the caller drops its frame and reading goes on
// from there.
bool CVornCodecSource::RetrySeekEarlier() {
    if (m_seekFromHns <= 0 || m_seekRetries >= kMaxSeekRetries) return false;
    ++m_seekRetries;
    const int64_t back = m_seekRetries == kMaxSeekRetries ? m_seekFromHns : kHnsPerSecond << (2 * m_seekRetries);
    return SeekDemuxer(std::max<int64_t>(0, m_seekHns - back));
}

// Only raises a flag, which GetNextSample tests before each step of its loop; the next Seek clears
// it.
void CVornCodecSource::Stop() { m_stopped = true; }

// Ends the stream, so the report is returned once and further calls give null until a seek.
IConvertSample* CVornCodecSource::Failure(const char* what, int code) {
    m_state = State::Ended;
    return new CVornCodecSample(std::string(what) + " the " + StreamKind(m_video) + " stream of '" + m_path +
                                "': " + ErrorText(code));
}

// Returns null while reading may go on, and a failure report at the 64th error in a row. A decoded
// frame or a seek resets the count, so scattered damage does not end the stream.
IConvertSample* CVornCodecSource::NoteError(int code) {
    m_lastError = code;
    if (++m_consecutiveErrors < kMaxConsecutiveErrors) return nullptr;
    return Failure("too many errors decoding", code);
}

// Returns the next sample, or null at the end of the stream or after Stop. The caller owns the
// sample, which may be a failure report.
IConvertSample* CVornCodecSource::GetNextSample() {
    // Swaps the checking decoder for the threaded one. Nothing is lost, because packets are sent
    // only further down in this method.
    if (m_threadsPending && !m_stopped && m_state != State::Ended) {
        m_threadsPending = false;
        if (const int result = OpenDecoder(m_decoderThreads); result < 0) return Failure("cannot decode", result);
    }
    while (!m_stopped && m_state != State::Ended) {
        // Frames are fetched before more packets are sent, since a decoder with full output
        // refuses input.
        int result = avcodec_receive_frame(m_decoder, m_frame);
        if (result == 0) {
            m_consecutiveErrors = 0;
            m_decodedAny = true;
            IConvertSample* sample = m_video ? VideoSample() : AudioSample();
            // VideoSample may have moved the picture out of m_frame; then there is nothing left to
            // drop.
            av_frame_unref(m_frame);
            if (sample) return sample;
            // No sample: the frame lay before the target, gave no output, or led to an earlier
            // seek.
            continue;
        }
        if (result == AVERROR_EOF) {
            m_state = State::Ended;
            // If no frame has been decoded since opening and there were errors, the end is
            // reported as a failure and not passed off as an empty stream.
            if (!m_decodedAny && m_lastError) return Failure("cannot decode", m_lastError);
            return nullptr;
        }
        if (result != AVERROR(EAGAIN)) {
            if (IConvertSample* failure = NoteError(result)) return failure;
            continue;
        }
        // No more input will come while draining, so a decoder that still asks for some must not
        // keep the loop running.
        if (m_state == State::Draining) {
            m_state = State::Ended;
            return nullptr;
        }
        // A packet that the decoder refused earlier is sent again before a new one is read.
        if (!m_packetPending) {
            result = av_read_frame(m_format, m_packet);
            if (result < 0) {
                // The end of the file, or of what a truncated or damaged file holds.
                avcodec_send_packet(m_decoder, nullptr);
                // The null packet makes the decoder give out the frames it still holds; the loop
                // goes on until it reports its end.
                m_state = State::Draining;
                continue;
            }
            // Still needed although other streams are discarded: some formats add streams while
            // they are being read.
            if (m_packet->stream_index != m_streamIndex) {
                av_packet_unref(m_packet);
                continue;
            }
        }
        result = avcodec_send_packet(m_decoder, m_packet);
        // Not an error: the decoder wants its frames fetched first, so the packet is kept for the
        // next pass.
        m_packetPending = result == AVERROR(EAGAIN);
        if (m_packetPending) continue;
        av_packet_unref(m_packet);
        // A damaged packet is skipped; decoding goes on with the next one until the errors in a
        // row reach the limit.
        if (result < 0) {
            if (IConvertSample* failure = NoteError(result)) return failure;
        }
    }
    return nullptr;
}

// Keeps the resampler while the decoded format stays the same and builds a new one when sample
// type, rate or channel count changes. The output side is fixed by m_wave, so the reader does not
// notice the change.
bool CVornCodecSource::ConfigureResampler() {
    const int channels = m_frame->ch_layout.nb_channels;
    if (m_resampler && m_frame->format == m_inFormat && m_frame->sample_rate == m_inRate && channels == m_inChannels) {
        return true;
    }
    swr_free(&m_resampler);
    AVChannelLayout outLayout;
    av_channel_layout_default(&outLayout, m_wave.channels);
    const int result = swr_alloc_set_opts2(&m_resampler, &outLayout, AV_SAMPLE_FMT_S16,
                                           static_cast<int>(m_wave.samplesPerSec), &m_frame->ch_layout,
                                           static_cast<AVSampleFormat>(m_frame->format), m_frame->sample_rate, 0,
                                           nullptr);
    av_channel_layout_uninit(&outLayout);
    if (result < 0 || swr_init(m_resampler) < 0) {
        // Leaves null and not a half-made resampler, which SeekDemuxer would try to start again.
        swr_free(&m_resampler);
        return false;
    }
    m_inFormat = m_frame->format;
    m_inRate = m_frame->sample_rate;
    m_inChannels = channels;
    return true;
}

// Times are kept as sample numbers from the origin of the file. Null means that the frame gave
// nothing to hand out and reading should go on.
IConvertSample* CVornCodecSource::AudioSample() {
    const int64_t rate = m_wave.samplesPerSec;
    const int64_t pts = m_frame->best_effort_timestamp;
    const bool hasPts = pts != AV_NOPTS_VALUE;
    // Time stamp to sample number: a stamp of 180,000 in units of 1/90,000 s is sample 96,000 at
    // 48 kHz; with an origin of 0.5 s, 24,000 go off and 72,000 remain.
    const int64_t ptsSample =
        hasPts ? av_rescale_q(pts, m_stream->time_base, AVRational{1, static_cast<int>(rate)}) -
                     av_rescale(m_originUs, rate, 1000000)
               : 0;
    // Sample counting keeps the times free of rounding jitter; a time stamp
    // that disagrees by more than 20 ms marks a gap and is followed.
    if (!m_haveNextSample || (hasPts && std::llabs(ptsSample - m_nextSample) > rate / 50)) {
        // Without a time stamp the first frame after a seek is taken to start right at the target.
        m_nextSample = hasPts ? ptsSample : m_targetSample;
        m_haveNextSample = true;
    }
    const int64_t first = m_nextSample;
    if (m_firstAfterSeek) {
        m_firstAfterSeek = false;
        // Tested before anything is converted, so the abandoned frame leaves no samples in the
        // resampler.
        if (first > m_targetSample && RetrySeekEarlier()) return nullptr;
    }
    if (!ConfigureResampler()) return Failure("cannot convert", AVERROR(EINVAL));

    const int frameBytes = m_wave.blockAlign;
    // An upper bound that includes samples the resampler still holds; the true count comes from
    // swr_convert.
    const int capacity = swr_get_out_samples(m_resampler, m_frame->nb_samples);
    if (capacity <= 0) return nullptr;
    std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[static_cast<size_t>(capacity) * frameBytes]);
    if (!data) return Failure("cannot convert", AVERROR(ENOMEM));
    uint8_t* output = data.get();
    const int count = swr_convert(m_resampler, &output, capacity, const_cast<const uint8_t**>(m_frame->extended_data),
                                  m_frame->nb_samples);
    if (count < 0) return Failure("cannot convert", count);
    // Advanced before the test below, so frames that are dropped count as well and the next one is
    // placed correctly.
    m_nextSample += count;
    if (first + count <= m_targetSample) return nullptr;
    // Cuts the frame that straddles the target. With target 1000, first 512 and count 1024, 488
    // samples are skipped and 536 handed out; in 16-bit stereo the data start at byte 1952.
    const int64_t skip = std::max<int64_t>(0, m_targetSample - first);
    // Both ends come from absolute sample numbers, so one sample's end equals the next one's start
    // when there is no gap.
    const int64_t startHns = av_rescale(first + skip, kHnsPerSecond, rate);
    const int64_t endHns = av_rescale(first + count, kHnsPerSecond, rate);
    return new CVornCodecSample(startHns - m_seekHns, endHns - m_seekHns, std::move(data),
                                static_cast<size_t>(skip) * frameBytes, static_cast<size_t>(count - skip) * frameBytes);
}

// Gives out the decoded picture in the size fixed at opening, or null if it lies before the seek
// position or a retry has moved the demuxer.
IConvertSample* CVornCodecSource::VideoSample() {
    const int64_t pts = m_frame->best_effort_timestamp;
    // The origin is in microseconds, hence the factor 10. A picture without a time stamp follows
    // on from the one before.
    const int64_t startHns =
        pts != AV_NOPTS_VALUE ? av_rescale_q(pts, m_stream->time_base, kHnsBase) - m_originUs * 10 : m_nextPictureHns;
    int64_t durationHns = m_frame->pkt_duration > 0 ? av_rescale_q(m_frame->pkt_duration, m_stream->time_base, kHnsBase)
                                                    : m_videoInfo.avgTimePerFrame;
    // The last resort when neither the frame nor the stream gives a duration: 40 ms.
    if (durationHns <= 0) durationHns = kHnsPerSecond / 25;
    // Set before pictures are dropped, so the prediction also runs on through those ahead of the
    // target.
    m_nextPictureHns = startHns + durationHns;
    if (m_firstAfterSeek) {
        m_firstAfterSeek = false;
        if (startHns > m_seekHns && RetrySeekEarlier()) return nullptr;
    }
    // The start decides, even if the picture is still showing at the target: at 25 a second, a
    // seek to 50 ms drops the picture at 40 ms and the first one out, at 80 ms, has the time 30
    // ms.
    if (startHns < m_seekHns) return nullptr;

    const int width = m_videoInfo.bmiHeader.width;
    const int height = m_videoInfo.bmiHeader.height;
    const size_t pictureBytes = m_videoInfo.bmiHeader.sizeImage;
    // Goes back to the pool when the sample is destroyed, so a steady stream settles on a few
    // buffers.
    std::unique_ptr<uint8_t[]> data = m_pictures->Take(pictureBytes);
    if (!data) return Failure("cannot convert", AVERROR(ENOMEM));
    const int64_t sampleStart = startHns - m_seekHns;
    const int64_t sampleEnd = startHns + durationHns - m_seekHns;
    const AVPixelFormat format = static_cast<AVPixelFormat>(m_frame->format);
    // The yuvj420p format has the same planes and differs in its value range, which is not
    // converted here. A picture whose size changed in mid-stream goes through the scaler below.
    if ((format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P) && m_frame->width == width &&
        m_frame->height == height) {
        // The planes are copied as they stand, when the reader asks for them.
        AVFrame* const picture = av_frame_alloc();
        if (!picture) return Failure("cannot convert", AVERROR(ENOMEM));
        // Moves the reference without copying pixels. The sample then holds the decoder's picture
        // until GetData copies it or the sample is released.
        av_frame_move_ref(picture, m_frame);
        CVornCodecSample* const sample =
            new CVornCodecSample(sampleStart, sampleEnd, std::move(data), 0, pictureBytes, m_pictures, pictureBytes);
        sample->DeferPicture(picture, width, height);
        return sample;
    }
    // Returns the same scaler while size and format stay the same, and otherwise replaces it.
    m_scaler = sws_getCachedContext(m_scaler, m_frame->width, m_frame->height, format, width, height,
                                    AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!m_scaler) return Failure("cannot convert", AVERROR(EINVAL));
    // Made once and reused, since the output size does not change.
    if (!m_converted && !(m_converted = BlackPicture(width, height))) return Failure("cannot convert", AVERROR(ENOMEM));
    sws_scale(m_scaler, m_frame->data, m_frame->linesize, 0, m_frame->height, m_converted->data, m_converted->linesize);
    // Every byte is copied: the buffer needs no clearing.
    CopyToYv12(m_converted, data.get(), width, height);
    return new CVornCodecSample(sampleStart, sampleEnd, std::move(data), 0, pictureBytes, m_pictures, pictureBytes);
}

}  // namespace VornMultiZodivEruverter
