// The SVG timeline: audio level curve, content segments coloured by rating,
// tempo segments and beats over a time axis in minutes and seconds.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "host/OutputFile.h"
#include "host/Results.h"
#include "platform/TimeMath.h"

namespace VornHost {
namespace {

using VornMultiZodivEruverter::kHnsPerSecond;

constexpr double kWidth = 1200.0;
constexpr double kLeft = 60.0;
constexpr double kRight = 20.0;
// 1200 - 60 - 20 leaves 1120 units for the time axis; the left margin holds the row labels.
constexpr double kPlotWidth = kWidth - kLeft - kRight;

// The cut-offs are those of RatingName, so a segment's colour agrees with the name the text
// outputs give it; change both together.
const char* RatingColour(double rating) {
    if (rating >= 1.0) return "#4caf50";
    if (rating >= 0.5) return "#ff9800";
    return "#e53935";
}

}  // namespace

// Either result may be null, and its rows are then left out. The vertical positions are fixed, so
// the remaining rows do not move up. An early return leaves it to the OutputFile destructor to
// remove the temporary file.
bool WritePlot(const std::string& path, const FindResult* find, const BeatResult* beats) {
    // Starts at 1, not 0, because x() divides by it: empty lists still give a valid scale. The
    // latest end or time of both results sets the scale, so they share one axis.
    int64_t endHns = 1;
    if (find) {
        for (const Segment& segment : find->segments) endHns = std::max(endHns, segment.end);
        for (const LevelPoint& point : find->levels) endHns = std::max(endHns, point.time);
    }
    if (beats) {
        for (const TempoSegment& segment : beats->tempo) endHns = std::max(endHns, segment.end);
        for (const Beat& beat : beats->beats) endHns = std::max(endHns, beat.time);
    }
    // Time 0 lands at 60, endHns at 1180 and half of endHns at 620.
    const auto x = [endHns](int64_t hns) { return kLeft + kPlotWidth * static_cast<double>(hns) / endHns; };

    OutputFile file(path);
    std::string message;
    if (!file.Open(&message)) return false;
    std::FILE* out = file.Stream();
    if (!out) return false;
    const double levelTop = 20, levelHeight = 160, segmentTop = 200, tempoTop = 250, beatTop = 290, axisTop = 330;
    std::fprintf(out, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"370\" font-family=\"sans-serif\" "
                      "font-size=\"11\">\n<rect width=\"100%%\" height=\"100%%\" fill=\"white\"/>\n", kWidth);

    if (find && !find->levels.empty()) {
        // Levels in decibels relative to the loudest, 60 dB range.
        double peak = 1e-9;
        // The floor of 1e-9 keeps the division below from being by zero when every level is 0.
        for (const LevelPoint& point : find->levels) peak = std::max(peak, point.level);
        std::fprintf(out, "<text x=\"4\" y=\"%.0f\">level</text>\n<polyline fill=\"none\" stroke=\"#1e88e5\" "
                          "stroke-width=\"1\" points=\"", levelTop + 12);
        for (const LevelPoint& point : find->levels) {
            // The inner floor keeps log10 away from zero. A level at a tenth of the peak gives -20
            // dB, a third of the range, so y = 20 + 160 / 3, about 73.3. Levels at -60 dB or less
            // sit on the bottom edge at 180.
            const double db = 20.0 * std::log10(std::max(point.level, 1e-9) / peak);
            const double y = levelTop + levelHeight * std::min(1.0, -std::max(db, -60.0) / 60.0);
            std::fprintf(out, "%.1f,%.1f ", x(point.time), y);
        }
        std::fprintf(out, "\"/>\n");
    }
    if (find) {
        std::fprintf(out, "<text x=\"4\" y=\"%.0f\">content</text>\n", segmentTop + 24);
        for (const Segment& segment : find->segments) {
            // In the video framework the value is a scene group number, so the rating cut-offs
            // would mean nothing and one colour serves all segments.
            const char* colour = find->framework == "video" ? "#8e24aa" : RatingColour(segment.value);
            // The minimum width of 0.5 keeps very short segments visible in a long recording. The
            // title element is what browsers show as a tooltip.
            std::fprintf(out, "<rect x=\"%.1f\" y=\"%.0f\" width=\"%.1f\" height=\"36\" fill=\"%s\" stroke=\"white\">"
                              "<title>%s - %s: %g</title></rect>\n",
                         x(segment.start), segmentTop, std::max(0.5, x(segment.end) - x(segment.start)), colour,
                         ClockText(segment.start).c_str(), ClockText(segment.end).c_str(), segment.value);
        }
    }
    // These are the detector's own lists, not the ones in beats->stage, even if the beat stage has
    // run.
    if (beats) {
        std::fprintf(out, "<text x=\"4\" y=\"%.0f\">tempo</text>\n", tempoTop + 20);
        for (const TempoSegment& segment : beats->tempo) {
            std::fprintf(out, "<rect x=\"%.1f\" y=\"%.0f\" width=\"%.1f\" height=\"30\" fill=\"#fdd835\" "
                              "stroke=\"white\"/>\n<text x=\"%.1f\" y=\"%.0f\">%.1f BPM</text>\n",
                         x(segment.start), tempoTop, std::max(0.5, x(segment.end) - x(segment.start)),
                         x(segment.start) + 3, tempoTop + 19, segment.tempo);
        }
        std::fprintf(out, "<text x=\"4\" y=\"%.0f\">beats</text>\n", beatTop + 20);
        for (const Beat& beat : beats->beats) {
            std::fprintf(out, "<line x1=\"%.1f\" x2=\"%.1f\" y1=\"%.0f\" y2=\"%.0f\" stroke=\"#424242\"/>\n",
                         x(beat.time), x(beat.time), beatTop, beatTop + 30);
        }
    }
    // Time axis: about ten ticks at a round step.
    const double seconds = static_cast<double>(endHns) / static_cast<double>(kHnsPerSecond);
    double step = 1.0;
    // Takes the first step that needs at most 12 intervals. For 90 seconds, 5 gives 18 and is
    // passed over, 10 gives 9 and is used. Beyond 12 hours the step stays at 3600 and the number
    // of ticks grows.
    for (double candidate : {1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0, 900.0, 1800.0, 3600.0}) {
        step = candidate;
        if (seconds / candidate <= 12.0) break;
    }
    std::fprintf(out, "<line x1=\"%.0f\" x2=\"%.0f\" y1=\"%.0f\" y2=\"%.0f\" stroke=\"black\"/>\n", kLeft,
                 kLeft + kPlotWidth, axisTop, axisTop);
    // The small tolerance keeps the last tick when the length is a whole multiple of the step.
    // Steps are whole seconds, so the label loses nothing by truncation; minutes are not carried
    // into hours, and 5400 seconds reads 90:00.
    for (double t = 0.0; t <= seconds + 1e-9; t += step) {
        const int64_t hns = static_cast<int64_t>(std::llround(t * static_cast<double>(kHnsPerSecond)));
        const long long whole = static_cast<long long>(t);
        std::fprintf(out, "<line x1=\"%.1f\" x2=\"%.1f\" y1=\"%.0f\" y2=\"%.0f\" stroke=\"black\"/>"
                          "<text x=\"%.1f\" y=\"%.0f\" text-anchor=\"middle\">%lld:%02lld</text>\n",
                     x(hns), x(hns), axisTop, axisTop + 5, x(hns), axisTop + 18, whole / 60, whole % 60);
    }
    std::fprintf(out, "</svg>\n");
    // Only here does a regular target get its new content; write errors that the fprintf calls
    // ignored surface now through the stream's error flag.
    return file.Commit(&message);
}

}  // namespace VornHost
