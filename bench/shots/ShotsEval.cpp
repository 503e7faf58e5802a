// Evaluation driver of the cut and shot stage: reads raw yuv420p pictures
// from standard input (ffmpeg ... -f rawvideo -pix_fmt yuv420p -), runs the
// feed and the decision with default settings and prints the cuts and shots
// as JSON, times in seconds (picture index / rate).
//   vorn_shots_eval WIDTH HEIGHT RATE [NAME=VALUE...]
// RATE as ffprobe gives it (25/1, 30000/1001); NAME=VALUE sets a numeric
// field of ShotOptions (e.g. minCutLevels=10).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "analysis/shots/ShotDecider.h"
#include "analysis/shots/ShotFeed.h"

using namespace vorn::analysis;

namespace {

// The numeric settings by name.
bool SetOption(ShotOptions& o, const std::string& assignment) {
    // Splits at the first equals sign: minCutLevels=10 gives the name minCutLevels and the value
    // 10.
    const size_t eq = assignment.find('=');
    if (eq == std::string::npos) return false;
    const std::string name = assignment.substr(0, eq);
    const double value = std::atof(assignment.c_str() + eq + 1);
    // Pointers to members let one loop set whichever field the name selects.
    struct Field {
        const char* name;
        double ShotOptions::*field;
    };
    // A setting can be given on the command line only if it is listed here or in counts below;
    // main reports other names as unknown and stops.
    static const Field fields[] = {
        {"minCutLevels", &ShotOptions::minCutLevels},
        {"cutActivityRatio", &ShotOptions::cutActivityRatio},
        {"cutPlainRatio", &ShotOptions::cutPlainRatio},
        {"activitySeconds", &ShotOptions::activitySeconds},
        {"activityQuantile", &ShotOptions::activityQuantile},
        {"minCutHistogram", &ShotOptions::minCutHistogram},
        {"cutConcentration", &ShotOptions::cutConcentration},
        {"flashSeconds", &ShotOptions::flashSeconds},
        {"flashRevert", &ShotOptions::flashRevert},
        {"darkLumaLevels", &ShotOptions::darkLumaLevels},
        {"darkSpreadLevels", &ShotOptions::darkSpreadLevels},
        {"blackLumaLevels", &ShotOptions::blackLumaLevels},
        {"minGradualLevels", &ShotOptions::minGradualLevels},
        {"gradualMidResidual", &ShotOptions::gradualMidResidual},
        {"gradualResidual", &ShotOptions::gradualResidual},
        {"gradualStability", &ShotOptions::gradualStability},
        {"gradualDip", &ShotOptions::gradualDip},
        {"gradualMeanLevels", &ShotOptions::gradualMeanLevels},
        {"gradualSpreadFit", &ShotOptions::gradualSpreadFit},
        {"gradualMaxStep", &ShotOptions::gradualMaxStep},
        {"gradualDominance", &ShotOptions::gradualDominance},
        {"gradualRampFit", &ShotOptions::gradualRampFit},
        {"gradualFineContrast", &ShotOptions::gradualFineContrast},
        {"gradualPatternVariance", &ShotOptions::gradualPatternVariance},
        {"gradualStillSeconds", &ShotOptions::gradualStillSeconds},
        {"gradualUnrelated", &ShotOptions::gradualUnrelated},
        {"gradualSideSwing", &ShotOptions::gradualSideSwing},
        {"gradualShiftMatch", &ShotOptions::gradualShiftMatch},
        {"gradualGainFit", &ShotOptions::gradualGainFit},
        {"gradualStillCellLevels", &ShotOptions::gradualStillCellLevels},
        {"gradualStillCells", &ShotOptions::gradualStillCells},
        {"gradualPartStillSeconds", &ShotOptions::gradualPartStillSeconds},
        {"gradualUnexplained", &ShotOptions::gradualUnexplained},

        {"minShotSeconds", &ShotOptions::minShotSeconds},
        {"sameShotLayout", &ShotOptions::sameShotLayout},
        {"sameShotShift", &ShotOptions::sameShotShift},
        {"sameShotColourLevels", &ShotOptions::sameShotColourLevels},
        {"sameShotBrightnessLevels", &ShotOptions::sameShotBrightnessLevels},
        {"sameShotKeyShare", &ShotOptions::sameShotKeyShare},
        {"sameShotFlatLevels", &ShotOptions::sameShotFlatLevels},
        {"sameShotMemberShare", &ShotOptions::sameShotMemberShare},
        {"sameShotMovingShare", &ShotOptions::sameShotMovingShare},
        {"flatSpreadLevels", &ShotOptions::flatSpreadLevels},
    };
    for (const Field& f : fields) {
        if (name == f.name) {
            o.*(f.field) = value;
            return true;
        }
    }
    struct Count {
        const char* name;
        int ShotOptions::*field;
    };
    static const Count counts[] = {
        {"keyFrames", &ShotOptions::keyFrames},
        {"motionSearchCells", &ShotOptions::motionSearchCells},
    };
    for (const Count& c : counts) {
        // Counts must be whole numbers: keyFrames=3 is taken, while keyFrames=3.5 falls through to
        // false and is reported like an unknown name.
        if (name == c.name && value == std::floor(value)) {
            o.*(c.field) = int(value);
            return true;
        }
    }
    return false;
}

// Reads a fraction or a plain number: 30000/1001 gives about 29.97, and 25 gives 25.
double ParseRate(const std::string& text) {
    const size_t slash = text.find('/');
    if (slash == std::string::npos) return std::atof(text.c_str());
    const double num = std::atof(text.substr(0, slash).c_str());
    const double den = std::atof(text.substr(slash + 1).c_str());
    // A rate such as 0/0 becomes 0 here instead of a division by zero, and main then refuses it.
    return den > 0 ? num / den : 0.0;
}

}  // namespace

// Checks the settings, the size and the rate before it reads a byte of input. The feed then takes
// in one picture at a time, and the decision runs once, after the input has ended. Exit code 2
// stands for bad arguments, 1 for a picture that the feed refused.
int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: vorn_shots_eval WIDTH HEIGHT RATE [NAME=VALUE...] < yuv420p\n");
        return 2;
    }
    // Starts from the defaults; when a name is given twice, the later value wins.
    ShotOptions options;
    for (int i = 4; i < argc; ++i) {
        if (!SetOption(options, argv[i])) {
            std::fprintf(stderr, "vorn_shots_eval: unknown setting %s\n", argv[i]);
            return 2;
        }
    }
    // Checked after all assignments, so settings that depend on each other may come in any order.
    const std::string problem = CheckShotOptions(options);
    if (!problem.empty()) {
        std::fprintf(stderr, "vorn_shots_eval: %s\n", problem.c_str());
        return 2;
    }
    const int width = std::atoi(argv[1]);
    const int height = std::atoi(argv[2]);
    const double rate = ParseRate(argv[3]);
    // Written as a negation so that a rate that is not a number is refused too.
    if (width <= 0 || height <= 0 || !(rate > 0)) {
        std::fprintf(stderr, "vorn_shots_eval: bad size or rate\n");
        return 2;
    }
    // Chroma sides round up at odd sizes: a 5 x 3 picture has chroma planes of 3 x 2 and takes 15
    // + 6 + 6 = 27 bytes.
    const int chromaWidth = (width + 1) / 2, chromaHeight = (height + 1) / 2;
    // The casts come before the products, so large sizes are not multiplied as int.
    const size_t lumaBytes = size_t(width) * height, chromaBytes = size_t(chromaWidth) * chromaHeight;
    // One buffer serves every picture: the next read overwrites it, so the plane pointers below
    // hold only for the current pass of the loop.
    std::vector<uint8_t> frame(lumaBytes + 2 * chromaBytes);
    ShotFeed feed(options);
    for (long index = 0;; ++index) {
        // An incomplete picture at the end of the input is dropped, just like the plain end.
        if (std::fread(frame.data(), 1, frame.size(), stdin) != frame.size()) break;
        Picture picture;
        picture.y = frame.data();
        picture.u = frame.data() + lumaBytes;
        // The input has U before V, unlike the YV12 buffers of the codec.
        picture.v = picture.u + chromaBytes;
        picture.width = width;
        picture.height = height;
        picture.yStride = width;
        picture.chromaStride = chromaWidth;
        // Times are worked out from the index and not summed up, so rounding does not build up;
        // picture 1500 at 25 a second starts at 60 s.
        picture.start = FromSeconds(index / rate);
        picture.stop = FromSeconds((index + 1) / rate);
        // A refusal ends the run before any JSON is printed, so standard output stays empty.
        if (!feed.Add(picture)) {
            std::fprintf(stderr, "vorn_shots_eval: picture %ld refused\n", index);
            return 1;
        }
    }
    // The decision gets the same options as the feed.
    const ShotResult result = ShotDecider(options).Decide(feed.Features());
    // Setting the variable to any value turns this on; the figure goes to standard error so that
    // standard output holds nothing but JSON.
    if (std::getenv("VORN_SHOTS_MEMORY")) std::fprintf(stderr, "retained %zu bytes\n", feed.RetainedBytes());
    nlohmann::json out;
    // Created as arrays up front, so a recording without cuts prints an empty list and not null.
    out["cuts"] = nlohmann::json::array();
    out["shots"] = nlohmann::json::array();
    for (const Cut& cut : result.cuts) {
        out["cuts"].push_back({{"time", ToSeconds(cut.time)}, {"kind", CutKindName(cut.kind)}, {"confidence", cut.confidence}});
    }
    for (const Shot& shot : result.shots) {
        out["shots"].push_back({{"start", ToSeconds(shot.start)}, {"end", ToSeconds(shot.end)}, {"id", shot.id}});
    }
    std::cout << out.dump(1) << "\n";
    return 0;
}
