// vorn demo: a recording of known structure, written with FFmpeg's
// encoders, analysed with find and beats, and compared with the structure.
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/output/ResultWriter.h"
#include "host/AnalyzeCommand.h"
#include "host/Commands.h"
#include "host/OutputFile.h"
#include "platform/TimeMath.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace VornHost {
namespace {

using VornMultiZodivEruverter::kHnsPerSecond;
// A cut found this close to a known one counts as found (0.1 s).
constexpr int64_t kCutToleranceHns = kHnsPerSecond / 10;

// One picture lasts 44100 / 25 = 1764 samples, so the picture and sample clocks meet exactly.
constexpr int kRate = 44100;
constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr int kFps = 25;

enum class Part { Programme, Spot, Pause, Clicks };

// One stretch of the recording in seconds, start included and end excluded. Pieces follow one
// another without gaps, and PieceAt depends on that order.
struct Piece {
    double start;
    double end;
    Part part;
    const char* label;
};

// A programme part, an advertising block of four spots, a programme part
// with a click track at 120 BPM; 0.6-s pauses with black pictures between.
std::vector<Piece> Structure() {
    // t carries the end of one piece into the start of the next. The first programme covers 0 to
    // 150 s, its pause ends at 150.6, each spot with its pause adds 20.6, so the clicks run from
    // 233 to 383 s. That makes 11 pieces; the spots have the indexes 2, 4, 6 and 8, the clicks 10.
    // AudioAt, FillPicture, CompareCuts and CompareTempo rely on these places.
    std::vector<Piece> pieces;
    double t = 0.0;
    auto add = [&](double length, Part part, const char* label) {
        pieces.push_back({t, t + length, part, label});
        t += length;
    };
    add(150.0, Part::Programme, "programme");
    add(0.6, Part::Pause, "pause, black");
    const char* spots[] = {"advertising spot 1", "advertising spot 2", "advertising spot 3", "advertising spot 4"};
    for (const char* spot : spots) {
        add(20.0, Part::Spot, spot);
        add(0.6, Part::Pause, "pause, black");
    }
    add(150.0, Part::Clicks, "programme with a click track at 120 BPM");
    return pieces;
}

using vorn::analysis::AnalysisResult;

int64_t Hns(double seconds) { return vorn::analysis::FromSeconds(seconds); }

// Compares ends alone, which suffices because the pieces are sorted and adjoin: 150.0 s already
// belongs to the pause. Times past the end fall to the last piece. The reference points into
// pieces, so callers can subtract pieces.data() to get the index.
const Piece& PieceAt(const std::vector<Piece>& pieces, double t) {
    for (const Piece& piece : pieces) {
        if (t < piece.end) return piece;
    }
    return pieces.back();
}

struct Noise {
    // A fixed seed, so the same samples come out on each run.
    uint32_t state = 12345;
    double Next() {
        state = state * 1664525u + 1013904223u;
        // The upper 24 bits range from 0 to 16777215; divided by 8388608 and less 1 they give -1
        // up to just under 1.
        return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
    }
};

// Noise scaled by the level of the piece. Each call advances the generator, so samples must be
// asked for in order, once each, to keep the recording the same.
int16_t AudioAt(const std::vector<Piece>& pieces, int64_t n, Noise& noise) {
    const double t = static_cast<double>(n) / kRate;
    const Piece& piece = PieceAt(pieces, t);
    double amplitude = 40.0;
    const int index = static_cast<int>(&piece - pieces.data());
    switch (piece.part) {
        // Between 1000 and 7000, changing once a second: 4000 during the first second, about 6350
        // during the second.
        case Part::Programme: amplitude = 4000.0 + 3000.0 * std::sin(std::floor(t) * 0.9); break;
        // Indexes 2, 4, 6 and 8 give 12000, 15000, 18000 and 21000, so each spot has a loudness of
        // its own.
        case Part::Spot: amplitude = 9000.0 + 1500.0 * index; break;
        // The first 10 ms of each half second are loud, which makes two clicks a second or 120
        // BPM.
        case Part::Clicks: amplitude = std::fmod(t - piece.start, 0.5) < 0.01 ? 20000.0 : 1500.0; break;
        case Part::Pause: break;
    }
    // The largest amplitude, 21000, lies within the 16-bit range, so the cast cannot overflow.
    return static_cast<int16_t>(amplitude * noise.Next());
}

void FillPicture(const std::vector<Piece>& pieces, int frame, AVFrame* picture) {
    const double t = static_cast<double>(frame) / kFps;
    const Piece& piece = PieceAt(pieces, t);
    const int index = static_cast<int>(&piece - pieces.data());
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            int luma = 16;
            // A diagonal ramp from 40 to 199 that shifts by one step per picture, so the programme
            // is never still.
            if (piece.part == Part::Programme || piece.part == Part::Clicks) luma = 40 + (x + y + frame) % 160;
            // The spots get base levels 120, 180, 90 and 150. A stripe 8 pixels wide in every 40
            // adds 60 and moves 4 pixels a picture; the peak of 240 fits a byte.
            if (piece.part == Part::Spot) luma = 60 + 30 * (index % 5) + ((x + frame * 4) % 40 < 8 ? 60 : 0);
            picture->data[0][y * picture->linesize[0] + x] = static_cast<uint8_t>(luma);
        }
    }
    // YUV420P halves the colour planes in both directions. 128 is colourless, needed for black;
    // elsewhere the index sets the tint, so neighbouring spots differ: 104, 144, 184 and 64 in
    // data[1].
    for (int y = 0; y < kHeight / 2; ++y) {
        for (int x = 0; x < kWidth / 2; ++x) {
            const bool black = piece.part == Part::Pause;
            picture->data[1][y * picture->linesize[1] + x] = static_cast<uint8_t>(black ? 128 : 64 + 20 * (index % 8));
            picture->data[2][y * picture->linesize[2] + x] = static_cast<uint8_t>(black ? 128 : 192 - 10 * (index % 8));
        }
    }
}

struct Encoder {
    AVCodecContext* context = nullptr;
    AVStream* stream = nullptr;
};

// Feeds one frame and writes out whatever packets are ready, which may be none or several. A null
// frame drains the encoder at the end.
bool Send(AVFormatContext* format, Encoder& encoder, AVFrame* frame, AVPacket* packet) {
    if (avcodec_send_frame(encoder.context, frame) < 0) return false;
    while (avcodec_receive_packet(encoder.context, packet) == 0) {
        // The muxer may choose its own time base when the header is written, so stamps counted in
        // pictures or samples must be converted.
        av_packet_rescale_ts(packet, encoder.context->time_base, encoder.stream->time_base);
        packet->stream_index = encoder.stream->index;
        if (av_interleaved_write_frame(format, packet) < 0) return false;
    }
    return true;
}

bool OpenEncoder(AVFormatContext* format, AVCodecID id, Encoder* encoder) {
    const AVCodec* codec = avcodec_find_encoder(id);
    if (!codec) return false;
    encoder->stream = avformat_new_stream(format, nullptr);
    encoder->context = avcodec_alloc_context3(codec);
    if (!encoder->stream || !encoder->context) return false;
    AVCodecContext* c = encoder->context;
    if (codec->type == AVMEDIA_TYPE_VIDEO) {
        c->width = kWidth;
        c->height = kHeight;
        // A tick is one picture here and one sample for audio, so pts can be a plain counter.
        c->time_base = {1, kFps};
        c->framerate = {kFps, 1};
        c->pix_fmt = AV_PIX_FMT_YUV420P;
        c->gop_size = 12;
        c->bit_rate = 400000;
    } else {
        c->sample_fmt = AV_SAMPLE_FMT_S16;
        c->sample_rate = kRate;
        av_channel_layout_default(&c->ch_layout, 1);
        c->time_base = {1, kRate};
    }
    // Has to be set before avcodec_open2, which then puts the codec headers into the context for
    // the container instead of into the stream.
    if (format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(c, codec, nullptr) < 0) return false;
    encoder->stream->time_base = c->time_base;
    return avcodec_parameters_from_context(encoder->stream->codecpar, c) >= 0;
}

// Writes the recording; false when an encoder or the file fails.
bool WriteRecording(const std::string& path, const std::vector<Piece>& pieces) {
    AVFormatContext* format = nullptr;
    if (avformat_alloc_output_context2(&format, nullptr, "matroska", path.c_str()) < 0) return false;
    Encoder video;
    Encoder audio;
    AVFrame* picture = av_frame_alloc();
    AVFrame* sound = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    // The chain stops at the first failure. Its order matters: both streams must exist and the
    // file be open before the header is written.
    bool ok = picture && sound && packet && OpenEncoder(format, AV_CODEC_ID_MPEG2VIDEO, &video) &&
              OpenEncoder(format, AV_CODEC_ID_PCM_S16LE, &audio) &&
              avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(format, nullptr) >= 0;
    if (ok) {
        // av_frame_get_buffer takes the sizes from these fields, so they are set first.
        picture->format = AV_PIX_FMT_YUV420P;
        picture->width = kWidth;
        picture->height = kHeight;
        sound->format = AV_SAMPLE_FMT_S16;
        sound->sample_rate = kRate;
        av_channel_layout_default(&sound->ch_layout, 1);
        sound->nb_samples = 1024;
        ok = av_frame_get_buffer(picture, 0) >= 0 && av_frame_get_buffer(sound, 0) >= 0;
    }
    const int64_t totalSamples = static_cast<int64_t>(pieces.back().end * kRate);
    const int totalFrames = static_cast<int>(pieces.back().end * kFps);
    int64_t nextSample = 0;
    int nextFrame = 0;
    Noise noise;
    while (ok && (nextSample < totalSamples || nextFrame < totalFrames)) {
        // The stream whose next stamp is earlier goes first, audio on a tie, to keep the two
        // interleaved: sound at 0, picture at 0, sound at 23 ms, picture at 40 ms.
        const bool audioFirst = nextFrame >= totalFrames ||
                                (nextSample < totalSamples &&
                                 av_compare_ts(nextSample, {1, kRate}, nextFrame, {1, kFps}) <= 0);
        if (audioFirst) {
            // The encoder may still hold the previous buffer; this call gives a private copy
            // before the samples are overwritten.
            ok = av_frame_make_writable(sound) >= 0;
            int16_t* samples = reinterpret_cast<int16_t*>(sound->data[0]);
            const int count = static_cast<int>(std::min<int64_t>(1024, totalSamples - nextSample));
            sound->nb_samples = count;
            for (int i = 0; i < count; ++i) samples[i] = AudioAt(pieces, nextSample + i, noise);
            sound->pts = nextSample;
            nextSample += count;
            ok = ok && Send(format, audio, sound, packet);
        } else {
            ok = av_frame_make_writable(picture) >= 0;
            FillPicture(pieces, nextFrame, picture);
            picture->pts = nextFrame++;
            ok = ok && Send(format, video, picture, packet);
        }
    }
    // Encoders can hold frames back, so both are drained before the trailer closes the file.
    ok = ok && Send(format, video, nullptr, packet) && Send(format, audio, nullptr, packet) &&
         av_write_trailer(format) >= 0;
    av_packet_free(&packet);
    av_frame_free(&sound);
    av_frame_free(&picture);
    avcodec_free_context(&video.context);
    avcodec_free_context(&audio.context);
    // The file handle is null when opening was not reached, and must be closed before the context
    // that holds it goes.
    if (format->pb) avio_closep(&format->pb);
    avformat_free_context(format);
    return ok;
}

// Each cut of the known structure (the pauses around the advertising block)
// beside the nearest boundary of `spans`.
template <class Span>
void CompareCuts(const std::vector<Piece>& pieces, const std::vector<Span>& spans, const char* title, std::FILE* out) {
    std::fprintf(out, "\nknown cuts beside the boundaries %s\n", title);
    const Piece* previous = nullptr;
    for (const Piece& piece : pieces) {
        // Pauses between spots are no cuts. What remains is the pause after the first programme
        // and the last one, at index 11 - 2 = 9.
        const bool cut = piece.part == Part::Pause && previous &&
                         (previous->part != Part::Spot || &piece == &pieces[pieces.size() - 2]);
        previous = &piece;
        if (!cut) continue;
        const int64_t start = Hns(piece.start);
        const int64_t end = Hns(piece.end);
        int64_t nearest = -1;
        for (const Span& span : spans) {
            for (int64_t boundary : {span.start, span.end}) {
                const int64_t middle = (start + end) / 2;
                if (nearest < 0 || std::llabs(boundary - middle) < std::llabs(nearest - middle)) nearest = boundary;
            }
        }
        // For the first pause a boundary from 149.9 to 150.7 s is ok. Without spans nearest stays
        // -1, which lies outside.
        const bool inside = nearest >= start - kCutToleranceHns && nearest <= end + kCutToleranceHns;
        std::fprintf(out, "  pause %s - %s   found %s   %s\n", ClockText(start).c_str(), ClockText(end).c_str(),
                     nearest < 0 ? "nothing" : ClockText(nearest).c_str(), inside ? "ok" : "missed");
    }
}

// Each known pause beside the black scene that overlaps it.
void ComparePauses(const std::vector<Piece>& pieces, const AnalysisResult& result, std::FILE* out) {
    std::fprintf(out, "\nknown pauses beside the black scenes found\n");
    for (const Piece& piece : pieces) {
        if (piece.part != Part::Pause) continue;
        const vorn::analysis::BlackScene* found = nullptr;
        for (const vorn::analysis::BlackScene& black : result.blackScenes) {
            // Strict comparisons, so scenes that just touch the pause do not count; of several the
            // last is kept.
            if (black.start < Hns(piece.end) && black.end > Hns(piece.start)) found = &black;
        }
        std::fprintf(out, "  pause %s - %s   ", ClockText(Hns(piece.start)).c_str(), ClockText(Hns(piece.end)).c_str());
        if (found) {
            std::fprintf(out, "black %s - %s\n", ClockText(found->start).c_str(), ClockText(found->end).c_str());
        } else {
            std::fprintf(out, "no black scene\n");
        }
    }
    std::fprintf(out, "  %zu scenes found for %zu parts; the pauses share scene identifiers:", result.scenes.size(),
                 pieces.size());
    for (const vorn::analysis::Scene& scene : result.scenes) {
        for (const Piece& piece : pieces) {
            // A scene is printed once per pause it overlaps; equal numbers in the row mean pauses
            // that got the same identifier.
            if (piece.part == Part::Pause && scene.start < Hns(piece.end) && scene.end > Hns(piece.start)) {
                std::fprintf(out, " %d", scene.id);
            }
        }
    }
    std::fprintf(out, "\n");
}

// The tempo and the beats found over the click track (known: 120 BPM).
void CompareTempo(const std::vector<Piece>& pieces, const AnalysisResult& result, std::FILE* out) {
    const Piece& clicks = pieces.back();
    std::fprintf(out, "\nknown tempo 120 BPM from %s; found over it:", ClockText(Hns(clicks.start)).c_str());
    bool any = false;
    for (const vorn::analysis::TempoSegment& segment : result.tempoSegments) {
        // A segment that starts earlier but reaches into the click track is still shown.
        if (segment.end <= Hns(clicks.start)) continue;
        std::fprintf(out, " %.1f BPM (%s - %s)", segment.bpm, ClockText(segment.start).c_str(),
                     ClockText(segment.end).c_str());
        any = true;
    }
    std::fprintf(out, "%s\n", any ? "" : " no tempo segment");
    size_t over = 0;
    for (const vorn::analysis::Beat& beat : result.beats) over += beat.time >= Hns(clicks.start) ? 1 : 0;
    std::fprintf(out, "known clicks %.0f; beats found over them %zu, elsewhere %zu\n",
                 std::floor((clicks.end - clicks.start) * 2.0), over, result.beats.size() - over);
}

// The beat stage's tempo and beats over the click track.
void CompareStageTempo(const std::vector<Piece>& pieces, const AnalysisResult& result, std::FILE* out) {
    const Piece& clicks = pieces.back();
    std::fprintf(out, "known tempo 120 BPM from %s; the beat stage over it:", ClockText(Hns(clicks.start)).c_str());
    bool any = false;
    for (const vorn::analysis::beats::TempoSegment& segment : result.stages.beats.tempo) {
        if (segment.end <= Hns(clicks.start)) continue;
        // A change under 0.05 BPM hardly shows at one decimal, so one number is printed, as for
        // 120.00 to 120.04.
        if (std::fabs(segment.bpmEnd - segment.bpmStart) < 0.05) {
            std::fprintf(out, " %.1f BPM", segment.bpmStart);
        } else {
            std::fprintf(out, " %.1f - %.1f BPM", segment.bpmStart, segment.bpmEnd);
        }
        std::fprintf(out, " (%s - %s)", ClockText(segment.start).c_str(), ClockText(segment.end).c_str());
        any = true;
    }
    std::fprintf(out, "%s\n", any ? "" : " no tempo");
    size_t over = 0;
    for (const vorn::analysis::beats::BeatEvent& beat : result.stages.beats.beats) {
        over += beat.time >= Hns(clicks.start) ? 1 : 0;
    }
    std::fprintf(out, "known clicks %.0f; the stage's beats over them %zu, elsewhere %zu\n",
                 std::floor((clicks.end - clicks.start) * 2.0), over, result.stages.beats.beats.size() - over);
}

// Each known spot beside the break stage's spot that overlaps it most, then
// the breaks found.
void CompareBreaks(const std::vector<Piece>& pieces, const AnalysisResult& result, std::FILE* out) {
    std::fprintf(out, "\nknown spots beside the break stage's spots (ok: both ends within 1 s)\n");
    for (const Piece& piece : pieces) {
        if (piece.part != Part::Spot) continue;
        const int64_t start = Hns(piece.start);
        const int64_t end = Hns(piece.end);
        const vorn::analysis::breaks::Judged* best = nullptr;
        int64_t bestOverlap = 0;
        for (const vorn::analysis::breaks::Judged& spot : result.stages.breaks.spots) {
            // Negative or zero for spans apart, so best stays null without a real overlap. A spot
            // at 150.6 to 170.6 s against 160 to 175 s gives 10.6 s.
            const int64_t overlap = std::min(end, spot.span.end) - std::max(start, spot.span.start);
            if (overlap > bestOverlap) {
                bestOverlap = overlap;
                best = &spot;
            }
        }
        std::fprintf(out, "  %-20s %s - %s   ", piece.label, ClockText(start).c_str(), ClockText(end).c_str());
        if (!best) {
            std::fprintf(out, "no spot   missed\n");
            continue;
        }
        const bool ok = std::llabs(best->span.start - start) <= vorn::analysis::kHnsPerSecond &&
                        std::llabs(best->span.end - end) <= vorn::analysis::kHnsPerSecond;
        std::fprintf(out, "spot %s - %s   %s\n", ClockText(best->span.start).c_str(), ClockText(best->span.end).c_str(),
                     ok ? "ok" : "off");
    }
    std::fprintf(out, "breaks found:");
    for (const vorn::analysis::breaks::Judged& b : result.stages.breaks.breaks) {
        std::fprintf(out, " %s - %s", ClockText(b.span.start).c_str(), ClockText(b.span.end).c_str());
    }
    std::fprintf(out, "%s\n", result.stages.breaks.breaks.empty() ? " none" : "");
}

}  // namespace

// Writes the recording, analyses it and prints the findings beside the structure. A missed cut
// shows in the text but does not change the exit status, which comes from the analysis and the
// final write.
int RunDemo(const Options& options, const Channels& channels) {
    const std::vector<Piece> pieces = Structure();
    std::error_code failed;
    // The process id keeps demos running at the same time apart.
    std::filesystem::path folder = options.keep.empty() ? std::filesystem::temp_directory_path(failed) /
                                                              ("vorn-demo-" + std::to_string(getpid()))
                                                        : std::filesystem::path(options.keep);
    std::filesystem::create_directories(folder, failed);
    const std::string path = (folder / "demo.mkv").string();
    std::fprintf(channels.out, "writing %s (%.1f s, MPEG-2 video %dx%d, PCM audio)\n", path.c_str(), pieces.back().end,
                 kWidth, kHeight);
    std::fflush(channels.out);
    OutputFile recording(path);
    std::string message;
    // The recording is committed only when wholly written, so the analysis opens the finished file
    // at path.
    if (!recording.Open(&message) || !WriteRecording(recording.Path(), pieces) || !recording.Commit(&message)) {
        std::fprintf(channels.err, "vorn: cannot write the demo recording '%s'\n", path.c_str());
        return kExitOutputFailed;
    }
    std::fprintf(channels.out, "\nknown structure\n");
    for (const Piece& piece : pieces) {
        std::fprintf(channels.out, "  %12s  %12s  %s\n", ClockText(Hns(piece.start)).c_str(),
                     ClockText(Hns(piece.end)).c_str(), piece.label);
    }

    Options analyze = options;
    analyze.file = path;
    AnalysisResult result;
    std::fprintf(channels.out, "\nvorn analyze %s\n", path.c_str());
    std::fflush(channels.out);
    int status = RunAnalysis(analyze, channels, &result);
    if (status == kExitOk) {
        // The component's lists as a table, the stages' beside the known structure.
        AnalysisResult component = result;
        // Cleared in a copy, since the stages are still needed for the comparisons and the file
        // below.
        component.stages = {};
        vorn::analysis::WriteResult(component, "table", channels.out);
        CompareCuts(pieces, result.segments, "of the content finder", channels.out);
        CompareCuts(pieces, result.contentSegments, "of the content detector", channels.out);
        ComparePauses(pieces, result, channels.out);
        CompareTempo(pieces, result, channels.out);
        if (result.stages.present) {
            CompareStageTempo(pieces, result, channels.out);
            CompareBreaks(pieces, result, channels.out);
        }
        std::fflush(channels.out);
        // The whole lists, the beats included, go to --output.
        if (!options.output.empty() || !options.plot.empty()) {
            const Channels quiet{nullptr, channels.err, false};
            status = WriteAnalysis(result, "json", options.output, options.plot, quiet);
        }
    }
    // Just the temporary folder is removed, and after the last use of the recording; a --keep
    // folder stays.
    if (options.keep.empty()) std::filesystem::remove_all(folder, failed);
    return status;
}

}  // namespace VornHost
