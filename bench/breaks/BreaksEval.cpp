// Evaluation driver of the break stage: decodes FILE through ffmpeg pipes
// (pictures as raw YUV 4:2:0, audio as 48 kHz stereo s16le), feeds the
// evidence collector, judges and prints {"breaks", "spots", "programme"} as
// JSON, the shape `vorn analyze FILE --format json` gives.
//   vorn_breaks_eval FILE [--min-spot S] [--max-spot S] [--min-break S] [--dump]
// --dump writes the evidence to standard error: the runs, then one line per
// second (pictures, black pictures, cuts, bars, stable corner edges per
// corner, loudness).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/breaks/BreakJudge.h"
#include "analysis/breaks/BreakResultJson.h"
#include "analysis/breaks/EvidenceCollector.h"

using namespace vorn::analysis;
using namespace vorn::analysis::breaks;

namespace {

// Makes one shell word of any file name. Nothing is special within single quotes except the quote
// itself, so that one closes the quoting, adds an escaped quote and opens it again: it's becomes
// 'it'\''s'.
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Returns what the command wrote to standard output. Its exit status is not looked at, so a
// command that fails without output shows up as an empty string, which the caller has to check
// for.
std::string Capture(const std::string& command) {
    FILE* p = popen(command.c_str(), "r");
    if (!p) throw std::runtime_error("cannot run: " + command);
    std::string out;
    char buf[256];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
    return out;
}

double ParseSeconds(const char* text, const char* option) {
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    // The whole text must be a number: 12x stops at the x, and an empty text converts nothing, so
    // both are refused.
    if (end == text || *end) throw std::invalid_argument(std::string(option) + " needs a number of seconds");
    return v;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        std::string file;
        BreakOptions options;
        bool dump = false;
        for (int i = 1; i < argc; ++i) {
            const std::string a = argv[i];
            // When an option stands last without a value this test fails, and since its name
            // begins with two dashes it is not taken for the file either, so the usage text
            // follows.
            if ((a == "--min-spot" || a == "--max-spot" || a == "--min-break") && i + 1 < argc) {
                const double v = ParseSeconds(argv[++i], a.c_str());
                (a == "--min-spot" ? options.minSpot : a == "--max-spot" ? options.maxSpot : options.minBreak) = v;
            } else if (a == "--dump") {
                dump = true;
            } else if (file.empty() && a.rfind("--", 0) != 0) {
                file = a;
            } else {
                std::cerr << "usage: vorn_breaks_eval FILE [--min-spot S] [--max-spot S] [--min-break S]\n";
                return 2;
            }
        }
        if (file.empty()) {
            std::cerr << "usage: vorn_breaks_eval FILE [--min-spot S] [--max-spot S] [--min-break S]\n";
            return 2;
        }
        // Made before the file is probed, so options the judge refuses end the run before any
        // decoding.
        const BreakJudge judge(options);

        int width = 0, height = 0, num = 0, den = 1;
        // The answer is one line such as 720,576,25/1. The rate stays a fraction so that rates
        // like 30000/1001 remain exact in the times below.
        const std::string probe = Capture("ffprobe -v error -select_streams v:0 -show_entries stream=width,height,r_frame_rate -of csv=p=0 " + Quote(file));
        if (std::sscanf(probe.c_str(), "%d,%d,%d/%d", &width, &height, &num, &den) != 4 || width <= 0 || height <= 0 || num <= 0)
            throw std::runtime_error("cannot probe the video stream of " + file);

        EvidenceCollector collector;
        double collectSeconds = 0;
        using Clock = std::chrono::steady_clock;

        const size_t lumaSize = static_cast<size_t>(width) * height;
        const size_t chromaSize = static_cast<size_t>(width / 2) * (height / 2);
        // Holds one picture, the luma plane followed by two chroma planes of a quarter its size.
        // For 720 x 576 that is 414720 + 2 * 103680 = 622080 bytes.
        std::vector<uint8_t> frame(lumaSize + 2 * chromaSize);
        FILE* video = popen(("ffmpeg -v error -nostdin -i " + Quote(file) + " -map 0:v:0 -f rawvideo -pix_fmt yuv420p -").c_str(), "r");
        if (!video) throw std::runtime_error("cannot run ffmpeg");
        // Only a complete picture is passed on; a short read, at the end of the stream or in a
        // cut-off picture, ends the loop.
        for (int64_t index = 0; fread(frame.data(), 1, frame.size(), video) == frame.size(); ++index) {
            Picture p;
            p.y = frame.data();
            p.u = frame.data() + lumaSize;  // yuv420p: U before V
            p.v = p.u + chromaSize;
            p.width = width;
            p.height = height;
            p.yStride = width;
            p.chromaStride = width / 2;
            // Worked out from the index so that rounding does not add up, and with the same
            // formula as stop, so each picture ends exactly where the next begins. At 30000/1001
            // picture 30 starts at 1.001 s.
            p.start = index * kHnsPerSecond * den / num;
            p.stop = (index + 1) * kHnsPerSecond * den / num;
            const auto t0 = Clock::now();
            collector.Add(p);
            collectSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
        }
        pclose(video);

        constexpr int kRate = 48000;
        constexpr int kChannels = 2;
        constexpr size_t kBlockFrames = 1024;
        std::vector<int16_t> pcm(kBlockFrames * kChannels);
        // ffmpeg converts to the rate and channel count that the constants above state, so these
        // must change together. If it delivers no audio, the first read gives 0 and the collector
        // gets only pictures.
        FILE* audio = popen(("ffmpeg -v error -nostdin -i " + Quote(file) + " -map 0:a:0 -f s16le -ac 2 -ar 48000 -").c_str(), "r");
        if (!audio) throw std::runtime_error("cannot run ffmpeg");
        int64_t frames = 0;
        for (;;) {
            const size_t got = fread(pcm.data(), sizeof(int16_t) * kChannels, kBlockFrames, audio);
            if (got == 0) break;
            AudioBlock b;
            b.pcm = pcm.data();
            b.frames = got;
            b.channels = kChannels;
            b.sampleRate = kRate;
            b.start = frames * kHnsPerSecond / kRate;
            const auto t0 = Clock::now();
            // The pictures have been added in full by now; sound and picture are related only
            // through their start times, which both count from zero.
            collector.Add(b);
            collectSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
            frames += static_cast<int64_t>(got);
        }
        pclose(audio);

        const auto t0 = Clock::now();
        // Finish comes after both streams have been fed, and its evidence serves the judge as well
        // as the dump.
        const BreakEvidence evidence = collector.Finish();
        const BreakResult result = judge.Judge(evidence);
        if (dump) {
            for (const Span& b : evidence.blackRuns) std::cerr << "black " << ToSeconds(b.start) << " " << ToSeconds(b.end) << "\n";
            for (const Span& q : evidence.quietRuns) std::cerr << "quiet " << ToSeconds(q.start) << " " << ToSeconds(q.end) << "\n";
            constexpr int perCorner = kLogoColumns * kLogoRows;
            for (size_t i = 0; i < evidence.seconds.size(); ++i) {
                const SecondFeatures& s = evidence.seconds[i];
                std::cerr << "second " << i << " " << s.pictures << " " << s.blackPictures << " " << s.cuts << " bars "
                          << s.barTop << " " << s.barBottom << " " << s.barLeft << " " << s.barRight << " edges";
                for (int c = 0; c < kLogoCorners; ++c) {
                    int n = 0;
                    // The edge cells lie corner after corner, perCorner cells each, so corner c
                    // owns those from c * perCorner up to the start of the next. Their sum is the
                    // count printed for that corner.
                    for (int j = c * perCorner; j < (c + 1) * perCorner; ++j) n += s.stableEdges[j];
                    std::cerr << " " << n;
                }
                std::cerr << " db " << s.loudnessDb << "\n";
            }
        }
        const double judgeSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
        // Written to standard error, like the dump, so standard output carries only the JSON.
        std::cerr << "collector " << collectSeconds << " s, judgement " << judgeSeconds << " s\n";
        std::cout << ToJson(result).dump(1) << "\n";
        return 0;
    } catch (const std::invalid_argument& e) {
        // This handler has to stand before the one for std::exception, its base class, which would
        // otherwise catch bad arguments too and return 1 instead of 2.
        std::cerr << "vorn_breaks_eval: " << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "vorn_breaks_eval: " << e.what() << "\n";
        return 1;
    }
}
