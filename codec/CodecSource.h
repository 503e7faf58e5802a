// One stream of a media file, decoded with FFmpeg.
#ifndef VORN_CODEC_CODECSOURCE_H
#define VORN_CODEC_CODECSOURCE_H

#include <memory>
#include <string>

#include "codec/CodecSample.h"
#include "component/RefCounted.h"
#include "VornConvert.h"

struct AVCodec;
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVInputFormat;
struct AVPacket;
struct AVStream;
struct SwrContext;
struct SwsContext;

namespace VornMultiZodivEruverter {

// QueryInterface answers IUnknown only.
class CVornCodecSource final : public CRefCounted<IConvertSource, QueryTable<UnknownOnly>> {
public:
    // Opens the best audio (video false) or video stream of the local file
    // at `path` (UTF-8). Without `allowReferences` a format that may name
    // other files or URLs (a playlist, a concatenation list, an image
    // sequence) is refused before anything it names is opened. null and
    // *out set, or an error object and *out null.
    static IZulError* Open(const std::string& path, bool video, bool allowReferences, CVornCodecSource** out);

    const VornCom::AM_MEDIA_TYPE* GetMediaType() override { return &m_mediaType; }
    // Fails, nothing copied, when size is smaller than the format (18 or 112 bytes).
    IZulError* GetWaveFormat(void* destination, int32_t size) override;
    // start from the container's start, 100-ns units; fails for start < 0 or
    // when the file cannot seek, and the source then delivers nothing until
    // the next successful Seek.
    IZulError* Seek(int64_t start) override;
    void Stop() override;
    IConvertSample* GetNextSample() override;
    int64_t GetDuration() override { return m_durationHns; }
    int32_t IsUncompressed() override { return 1; }

private:
    enum class State { Reading, Draining, Ended };

    CVornCodecSource(bool video, std::string path);
    ~CVornCodecSource() override;
    IZulError* OpenFile();
    // Refuses another protocol than the file and, unless references are
    // allowed, a format outside the local demuxers; else the probed format.
    IZulError* ProbeLocalFile(const AVInputFormat** format);
    // (Re)creates the decoder of the stream on `threads` threads (0: as
    // many as FFmpeg chooses); an FFmpeg error code when that fails.
    int OpenDecoder(int threads);
    IZulError* SetUpAudio();
    IZulError* SetUpVideo();
    // Positions the demuxer at the key frame at or before `targetHns` and
    // empties the decoder. false when the file refuses.
    bool SeekDemuxer(int64_t targetHns);
    // The sample of a decoded frame, or null when the frame lies before the
    // seek position (or arrived too late for an exact seek and a new seek began).
    IConvertSample* AudioSample();
    IConvertSample* VideoSample();
    // After a seek that landed past the target: seeks further back. false
    // when no earlier position is left to try.
    bool RetrySeekEarlier();
    // Counts a decoding error; the failure sample once too many came in a row.
    IConvertSample* NoteError(int code);
    IConvertSample* Failure(const char* what, int code);
    bool ConfigureResampler();

    bool m_video;
    bool m_allowReferences = false;
    std::string m_path;
    AVFormatContext* m_format = nullptr;
    const AVCodec* m_codec = nullptr;
    AVCodecContext* m_decoder = nullptr;
    int m_decoderThreads = 0;
    bool m_threadsPending = false;  // m_decoder checked the stream on one thread only
    AVStream* m_stream = nullptr;
    int m_streamIndex = -1;
    AVPacket* m_packet = nullptr;
    AVFrame* m_frame = nullptr;
    SwrContext* m_resampler = nullptr;
    SwsContext* m_scaler = nullptr;
    // The scaler's output, aligned and padded as FFmpeg's own frames: it
    // writes whole vector blocks past the end of a narrow row.
    AVFrame* m_converted = nullptr;
    // Picture buffers come back with the samples and serve the next pictures.
    std::shared_ptr<CBufferPool> m_pictures = std::make_shared<CBufferPool>();

    VornCom::WAVEFORMATEX m_wave{};
    VornCom::VIDEOINFOHEADER2 m_videoInfo{};
    VornCom::AM_MEDIA_TYPE m_mediaType{};
    int64_t m_originUs = 0;    // the container's start, microseconds
    int64_t m_durationHns = 0;

    State m_state = State::Reading;
    bool m_stopped = false;
    int64_t m_seekHns = 0;     // position of the last Seek, from the origin
    int64_t m_seekFromHns = 0; // where the demuxer was last positioned for it
    bool m_firstAfterSeek = false;
    int m_seekRetries = 0;
    // Audio: index of the next sample from the origin at the stream's rate.
    int64_t m_nextSample = 0;
    bool m_haveNextSample = false;
    int64_t m_targetSample = 0;
    int64_t m_nextPictureHns = 0;
    int m_consecutiveErrors = 0;
    bool m_decodedAny = false;
    bool m_packetPending = false;
    // Input format the resampler is set up for.
    int m_inFormat = -1;
    int m_inRate = 0;
    int m_inChannels = 0;
    int m_lastError = 0;
};

}  // namespace VornMultiZodivEruverter

#endif
