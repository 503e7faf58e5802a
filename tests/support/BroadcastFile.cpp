/*
 * Builds the FFmpeg command that synthesizes a test broadcast and runs it for each recording whose
 * encoder is present. Each table row becomes a video chain and an audio chain with numbered
 * labels, concat joins them in table order, and the joined sound is recut into frames of a fixed
 * size.
 */
#include "tests/support/BroadcastFile.h"

#include <cstdio>

#include "tests/support/MediaFiles.h"

namespace VornTest {

std::string BroadcastArguments(const std::string& videoCodec, const std::string& audioCodec, int frameSamples,
                               const std::string& path) {
    struct Part {
        int seconds;
        int grey;
        const char* kind;  // "p" programme, "s" spot, "b" black, "c" programme with clicks
    };
    // Running sums of the seconds give the timeline: programme to 30, black to 32, spot to 48,
    // black to 50, spot to 66, black to 68, programme to 98. Neighbours differ in grey, so each
    // boundary is a visible cut.
    const Part parts[] = {{10, 70, "p"}, {10, 100, "p"}, {10, 130, "p"}, {2, 0, "b"},   {8, 180, "s"},
                          {8, 60, "s"},  {2, 0, "b"},    {8, 150, "s"},  {8, 40, "s"},  {2, 0, "b"},
                          {10, 90, "c"}, {10, 120, "c"}, {10, 70, "c"}};
    std::string graph;
    std::string inputs;
    int index = 0;
    for (const Part& part : parts) {
        const std::string kind = part.kind;
        const bool programme = kind == "p" || kind == "c";
        char chain[600];
        std::snprintf(chain, sizeof chain, "color=c=0x%02x%02x%02x:s=160x120:r=25:d=%d%s[v%d];", part.grey, part.grey,
                      part.grey, part.seconds,
                      programme ? ",drawbox=y=0:w=iw:h=14:c=black:t=fill,drawbox=y=ih-14:w=iw:h=14:c=black:t=fill,"
                                  "drawbox=x=iw-30:y=20:w=14:h=14:c=white:t=fill"
                                : "",
                      index);
        graph += chain;
        if (kind == "b") {
            std::snprintf(chain, sizeof chain, "aevalsrc=0|0:s=44100:d=%d[a%d];", part.seconds, index);
        } else if (kind == "c") {
            // The envelope restarts every 0.5 s, hence 120 clicks a minute: the tone jumps to 0.75
            // and is down to about 0.14 after 0.1 s. The single quotes keep the commas inside
            // mod() from ending the filter.
            std::snprintf(chain, sizeof chain,
                          "aevalsrc='(0.05+0.7*exp(-mod(t,0.5)*20))*sin(2*PI*3000*t)|(0.05+0.7*exp(-mod(t,0.5)*20))*"
                          "sin(2*PI*3000*t)':s=44100:d=%d[a%d];",
                          part.seconds, index);
        } else {
            // The noise source is mono, and concat needs the same layout in each segment, so it is
            // widened to stereo.
            std::snprintf(chain, sizeof chain, "anoisesrc=d=%d:a=%s:r=44100:seed=%d,aformat=channel_layouts=stereo[a%d];",
                          part.seconds, kind == "s" ? "0.3" : "0.08", index + 1, index);
        }
        graph += chain;
        inputs += "[v" + std::to_string(index) + "][a" + std::to_string(index) + "]";
        ++index;
    }
    // With p=0 the last frame stays short and is not padded with silence.
    graph += inputs + "concat=n=" + std::to_string(index) + ":v=1:a=1[v][joined];[joined]asetnsamples=n=" +
             std::to_string(frameSamples) + ":p=0[a]";
    return "-filter_complex \"" + graph + "\" -map \"[v]\" -map \"[a]\" " + videoCodec + " " + audioCodec + " " + path;
}

bool WriteBroadcastRecordings(const std::string& folder) {
    for (const BroadcastRecording& recording : kBroadcastRecordings) {
        // A missing encoder is no failure, so true does not promise that each file exists.
        if (!HasEncoder(recording.encoder)) continue;
        const std::string path = folder + "/" + recording.file;
        if (!Ffmpeg(BroadcastArguments(recording.videoCodec, recording.audioCodec, recording.frameSamples, path))) {
            return false;
        }
    }
    return true;
}

}  // namespace VornTest
