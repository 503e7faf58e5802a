// Runs the beat and tempo stage over interleaved 16-bit PCM read from
// standard input (as `ffmpeg -i FILE -f s16le -` writes it) and prints its
// results as JSON. It decodes nothing itself.
//   vorn_beats_eval --rate HZ --channels N [--tempo-range MIN:MAX]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/beats/BeatsJson.h"
#include "analysis/beats/OnsetFeed.h"
#include "analysis/beats/TempoTracker.h"

namespace {

using namespace vorn::analysis;

// The status 2 returned here is what main also gives for an invalid_argument, so a caller can tell
// bad arguments from a finished run, which gives 0.
int Usage() {
    std::fprintf(stderr, "usage: vorn_beats_eval --rate HZ --channels N [--tempo-range MIN:MAX]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int rate = 0;
    int channels = 0;
    beats::BeatOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // The options come in name and value pairs, so a name standing last has no value and ends
        // in the usage text.
        if (i + 1 >= argc) return Usage();
        const char* value = argv[++i];
        if (arg == "--rate") {
            // atoi gives 0 for text that does not start with a number, and the check after the
            // loop then refuses it.
            rate = std::atoi(value);
        } else if (arg == "--channels") {
            channels = std::atoi(value);
        } else if (arg == "--tempo-range") {
            double low = 0.0;
            double high = 0.0;
            // Both numbers must be read: 90:180 sets 90 and 180, while a lone 90 converts only one
            // field and ends in the usage text.
            if (std::sscanf(value, "%lf:%lf", &low, &high) != 2) return Usage();
            options.tempoMinBpm = low;
            options.tempoMaxBpm = high;
        } else {
            return Usage();
        }
    }
    if (rate <= 0 || channels <= 0) return Usage();
    try {
        // Feed and tracker get the same options, so a tempo range given on the command line
        // reaches both.
        beats::OnsetFeed feed(options);
        beats::TempoTracker tracker(options);
        constexpr size_t kFrames = 4096;
        std::vector<int16_t> pcm(kFrames * static_cast<size_t>(channels));
        int64_t total = 0;
        double feedSeconds = 0.0;
        for (;;) {
            // One item is a whole frame over its channels, so got counts frames, and a frame cut
            // off at the end of the input is not counted. The last block may be shorter than 4096.
            const size_t got = std::fread(pcm.data(), sizeof(int16_t) * static_cast<size_t>(channels), kFrames, stdin);
            if (got == 0) break;
            AudioBlock block;
            block.pcm = pcm.data();
            block.frames = got;
            block.channels = channels;
            block.sampleRate = rate;
            // The start is worked out from the frames read so far, not by adding up block lengths,
            // so rounding does not build up. At 44100 Hz the second block starts at 4096 / 44100,
            // about 0.0929 s.
            block.start = static_cast<Hns>(total * kHnsPerSecond / rate);
            // The clock runs only around Add, which keeps time spent waiting for input out of the
            // feed figure.
            const auto t0 = std::chrono::steady_clock::now();
            feed.Add(block);
            feedSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            total += static_cast<int64_t>(got);
        }
        const auto t0 = std::chrono::steady_clock::now();
        const beats::BeatResult result = tracker.Track(feed.Features());
        const double trackSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // Timings go to standard error so that standard output holds nothing but the JSON.
        std::fprintf(stderr, "audio %.1f s, feed %.3f s, track %.3f s\n", static_cast<double>(total) / rate, feedSeconds,
                     trackSeconds);
        std::cout << beats::ToJson(result).dump() << "\n";
    } catch (const std::invalid_argument& error) {
        std::fprintf(stderr, "vorn_beats_eval: %s\n", error.what());
        return 2;
    }
    return 0;
}
