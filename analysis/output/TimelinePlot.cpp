// The SVG timeline of a pass: the finder's audio level curve, then one
// track per list over a time axis in minutes and seconds.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "analysis/output/ResultWriter.h"

namespace vorn::analysis {
namespace {

constexpr double kWidth = 1200.0;
constexpr double kLeft = 90.0;
constexpr double kRight = 20.0;
// Comes to 1200 - 90 - 20 = 1090 units. The left margin holds the track names, which start at x 4.
constexpr double kPlotWidth = kWidth - kLeft - kRight;
constexpr double kTrackHeight = 30.0;
constexpr double kTrackGap = 10.0;
constexpr double kLevelHeight = 120.0;
// Levels this far below the loudest record, or further, lie on the curve's bottom edge.
constexpr double kLevelRangeDb = 60.0;
constexpr double kTempoHeight = 60.0;  // the stage's tempo curve

// Tested from the top down, so 0.5 up to just under 1.0 is orange. The stages' programme and break
// tracks pass fixed ratings to get the same green and red.
const char* RatingColour(double rating) {
    if (rating >= 1.0) return "#4caf50";
    if (rating >= 0.5) return "#ff9800";
    return "#e53935";
}

// Returning scenes share a colour: hues spread by the golden angle.
std::string SceneColour(int id) {
    // Id 1 gives hue 137, id 2 gives 275, and id 3 wraps round to 52 (412.5 - 360). The absolute
    // value gives an id and its negative one colour.
    const int hue = static_cast<int>(std::fmod(std::abs(id) * 137.508, 360.0));
    return "hsl(" + std::to_string(hue) + ",60%,55%)";
}

}  // namespace

std::string ShotThumbnailName(size_t n) {
    // The longest 64-bit number has 20 digits, which makes 30 bytes with the terminator. From shot
    // 10000 on the name simply grows wider.
    char name[32];
    std::snprintf(name, sizeof name, "shot-%04zu.jpg", n);
    return name;
}

bool WriteTimeline(const AnalysisResult& r, std::FILE* out, const std::string& shotThumbnails) {
    // At least 1, so that the division by `span` holds for an empty region. Finder records and
    // beats may lie past the region's end and stretch the axis; the other lists do not.
    Hns endHns = std::max<Hns>(1, r.region.end);
    for (const FinderRecord& p : r.finderRecords) endHns = std::max(endHns, p.time);
    for (const Beat& b : r.beats) endHns = std::max(endHns, b.time);
    const double span = static_cast<double>(endHns);
    // Time 0 lands at x 90 and the last time at x 1110. The axis starts at 0 even when the region
    // starts later.
    const auto x = [span](Hns t) { return kLeft + kPlotWidth * static_cast<double>(t) / span; };
    // Half a unit at least, so that a very short span still shows.
    const auto w = [&x](Hns start, Hns end) { return std::max(0.5, x(end) - x(start)); };

    double top = 20.0;
    // The image height and the axis position are fixed here, before anything is drawn: a new track
    // below needs this count raised too. Without the stages the axis lies at 20 + 130 + 6 * 40 =
    // 390, with them at 20 + 130 + 12 * 40 + 70 = 700.
    const int tracks = r.stages.present ? 12 : 6;
    const double axisTop = top + kLevelHeight + kTrackGap + tracks * (kTrackHeight + kTrackGap) +
                           (r.stages.present ? kTempoHeight + kTrackGap : 0.0);
    std::fprintf(out, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" font-family=\"sans-serif\" "
                      "font-size=\"11\">\n<rect width=\"100%%\" height=\"100%%\" fill=\"white\"/>\n",
                 kWidth, axisTop + 40.0);

    // Levels in decibels relative to the loudest record.
    std::fprintf(out, "<text x=\"4\" y=\"%.0f\">level</text>\n", top + 12);
    if (!r.finderRecords.empty()) {
        // The floor keeps the ratio and the logarithm below finite when no record has a level.
        double peak = 1e-9;
        for (const FinderRecord& p : r.finderRecords) peak = std::max(peak, p.level);
        std::fprintf(out, "<polyline fill=\"none\" stroke=\"#1e88e5\" stroke-width=\"1\" points=\"");
        for (const FinderRecord& p : r.finderRecords) {
            // A level of a tenth of the peak is -20 dB, a third of the range, and so lies 40 units
            // below the top of the curve. The peak itself touches the top edge.
            const double db = 20.0 * std::log10(std::max(p.level, 1e-9) / peak);
            const double y = top + kLevelHeight * std::min(1.0, -std::max(db, -kLevelRangeDb) / kLevelRangeDb);
            std::fprintf(out, "%.1f,%.1f ", x(p.time), y);
        }
        std::fprintf(out, "\"/>\n");
    }
    top += kLevelHeight + kTrackGap;

    // `label` and `box` read `top` by reference, so each track has to move it on before its first
    // call.
    auto label = [&](const char* name) { std::fprintf(out, "<text x=\"4\" y=\"%.0f\">%s</text>\n", top + 19, name); };
    // The title, shown as a tooltip, goes into the markup as it is, so it must hold no markup
    // characters. The callers build it from numbers and fixed words.
    auto box = [&](Hns start, Hns end, const std::string& colour, const std::string& title) {
        std::fprintf(out, "<rect x=\"%.1f\" y=\"%.0f\" width=\"%.1f\" height=\"%.0f\" fill=\"%s\" stroke=\"white\">"
                          "<title>%s - %s: %s</title></rect>\n",
                     x(start), top, w(start, end), kTrackHeight, colour.c_str(), ClockText(start).c_str(),
                     ClockText(end).c_str(), title.c_str());
    };
    // One buffer for all the tracks; `box` gets a string made from it, so the next item may
    // overwrite it.
    char text[64];
    label("segments");
    for (const RatedSpan& s : r.segments) box(s.start, s.end, RatingColour(s.rating), RatingName(s.rating));
    top += kTrackHeight + kTrackGap;
    label("black");
    for (const BlackScene& s : r.blackScenes) {
        std::snprintf(text, sizeof text, "luminance %.1f", s.luminance);
        box(s.start, s.end, "#212121", text);
    }
    top += kTrackHeight + kTrackGap;
    label("scenes");
    for (const Scene& s : r.scenes) box(s.start, s.end, SceneColour(s.id), "scene " + std::to_string(s.id));
    top += kTrackHeight + kTrackGap;
    label("content");
    for (const RatedSpan& s : r.contentSegments) box(s.start, s.end, RatingColour(s.rating), RatingName(s.rating));
    top += kTrackHeight + kTrackGap;
    label("tempo");
    for (const TempoSegment& s : r.tempoSegments) {
        std::snprintf(text, sizeof text, "%.1f BPM", s.bpm);
        box(s.start, s.end, "#fdd835", text);
        // The tempo is also printed inside the box, 3 units from its left edge, so that it can be
        // read without the tooltip.
        std::fprintf(out, "<text x=\"%.1f\" y=\"%.0f\">%s</text>\n", x(s.start) + 3, top + 19, text);
    }
    top += kTrackHeight + kTrackGap;
    label("beats");
    for (const Beat& b : r.beats) {
        std::fprintf(out, "<line x1=\"%.1f\" x2=\"%.1f\" y1=\"%.0f\" y2=\"%.0f\" stroke=\"#424242\"/>\n", x(b.time),
                     x(b.time), top, top + kTrackHeight);
    }

    if (r.stages.present) {
        const StageResults& st = r.stages;
        // The beats track left `top` at its own row, so from here on the step down comes before
        // each track instead of after it.
        top += kTrackHeight + kTrackGap;
        label("cuts");
        for (const Cut& c : st.shots.cuts) {
            // Hard cuts are near black and fades brown; the remaining kinds share the purple.
            std::fprintf(out, "<line x1=\"%.1f\" x2=\"%.1f\" y1=\"%.0f\" y2=\"%.0f\" stroke=\"%s\"><title>%s %s</title></line>\n",
                         x(c.time), x(c.time), top, top + kTrackHeight,
                         c.kind == CutKind::Hard ? "#212121" : c.kind == CutKind::Fade ? "#6d4c41" : "#8e24aa",
                         ClockText(c.time).c_str(), CutKindName(c.kind));
        }
        top += kTrackHeight + kTrackGap;
        label("shots");
        for (size_t i = 0; i < st.shots.shots.size(); ++i) {
            const Shot& s = st.shots.shots[i];
            // The link opens and closes under the same condition around the box. The picture's
            // number is i + 1, the one the title shows.
            if (!shotThumbnails.empty()) {
                std::fprintf(out, "<a href=\"%s/%s\">", shotThumbnails.c_str(), ShotThumbnailName(i + 1).c_str());
            }
            box(s.start, s.end, SceneColour(s.id), "shot " + std::to_string(i + 1) + ", id " + std::to_string(s.id));
            if (!shotThumbnails.empty()) std::fprintf(out, "</a>\n");
        }
        top += kTrackHeight + kTrackGap;
        label("programme");
        for (const breaks::Judged& j : st.breaks.programme) {
            std::snprintf(text, sizeof text, "programme, confidence %.2f", j.confidence);
            box(j.span.start, j.span.end, RatingColour(1.0), text);
        }
        top += kTrackHeight + kTrackGap;
        label("breaks");
        for (const breaks::Judged& j : st.breaks.breaks) {
            std::snprintf(text, sizeof text, "break, confidence %.2f", j.confidence);
            // Any rating below 0.5 gives the red. The confidence shows only in the title.
            box(j.span.start, j.span.end, RatingColour(0.25), text);
        }
        top += kTrackHeight + kTrackGap;
        label("spots");
        for (size_t i = 0; i < st.breaks.spots.size(); ++i) {
            const breaks::Judged& j = st.breaks.spots[i];
            std::snprintf(text, sizeof text, "spot %zu, confidence %.2f", i + 1, j.confidence);
            // Two shades in turn keep spots that touch apart; the first one gets the darker.
            box(j.span.start, j.span.end, i % 2 ? "#ef9a9a" : "#e57373", text);
        }
        // The stage's tempo curve over its range, the BPM at each end.
        top += kTrackHeight + kTrackGap;
        std::fprintf(out, "<text x=\"4\" y=\"%.0f\">stage tempo</text>\n", top + 19);
        const double low = st.parameters.tempoMinBpm;
        // At least 1 BPM of range, so that the scale below never divides by zero.
        const double high = std::max(st.parameters.tempoMaxBpm, low + 1.0);
        // With a range of 60 to 180 BPM, a tempo of 120 lies half-way down, 30 units below the
        // top. Tempos outside the range are held at its edges.
        const auto y = [&](double bpm) { return top + kTempoHeight * (1.0 - std::clamp((bpm - low) / (high - low), 0.0, 1.0)); };
        std::fprintf(out, "<rect x=\"%.0f\" y=\"%.0f\" width=\"%.0f\" height=\"%.0f\" fill=\"#fafafa\" stroke=\"#e0e0e0\"/>\n",
                     kLeft, top, kPlotWidth, kTempoHeight);
        // Each segment is a straight line from its first tempo to its last, so a change of tempo
        // shows as a slope. The printed number is the tempo at the start.
        for (const beats::TempoSegment& s : st.beats.tempo) {
            std::snprintf(text, sizeof text, "%.1f - %.1f BPM", s.bpmStart, s.bpmEnd);
            std::fprintf(out, "<line x1=\"%.1f\" x2=\"%.1f\" y1=\"%.1f\" y2=\"%.1f\" stroke=\"#f57f17\" stroke-width=\"2\">"
                              "<title>%s - %s: %s</title></line>\n",
                         x(s.start), x(s.end), y(s.bpmStart), y(s.bpmEnd), ClockText(s.start).c_str(),
                         ClockText(s.end).c_str(), text);
            std::fprintf(out, "<text x=\"%.1f\" y=\"%.1f\">%.1f BPM</text>\n", x(s.start) + 3, y(s.bpmStart) - 3,
                         s.bpmStart);
        }
        // This track is 60 high, so the usual step would draw the stage beats over it.
        top += kTempoHeight + kTrackGap;
        label("stage beats");
        // The opacity follows the confidence but stays at 0.2 or more, so that the weakest beats
        // remain visible.
        for (const beats::BeatEvent& b : st.beats.beats) {
            std::fprintf(out, "<line x1=\"%.1f\" x2=\"%.1f\" y1=\"%.0f\" y2=\"%.0f\" stroke=\"#424242\" "
                              "stroke-opacity=\"%.2f\"/>\n",
                         x(b.time), x(b.time), top, top + kTrackHeight, std::clamp(b.confidence, 0.2, 1.0));
        }
    }

    // Time axis: about ten ticks at a round step.
    const double seconds = ToSeconds(endHns);
    double step = 1.0;
    // Takes the first step that needs at most 12 intervals: for 100 s, 5 gives 20 and 10 gives 10,
    // so the ticks stand 10 s apart. Beyond 12 hours the step stays at one hour and the ticks grow
    // in number.
    for (double candidate : {1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0, 900.0, 1800.0, 3600.0}) {
        step = candidate;
        if (seconds / candidate <= 12.0) break;
    }
    std::fprintf(out, "<line x1=\"%.0f\" x2=\"%.0f\" y1=\"%.0f\" y2=\"%.0f\" stroke=\"black\"/>\n", kLeft,
                 kLeft + kPlotWidth, axisTop, axisTop);
    // The small tolerance keeps a tick that falls exactly on the end from being lost to rounding.
    for (double t = 0.0; t <= seconds + 1e-9; t += step) {
        const Hns at = FromSeconds(t);
        // Minutes are not folded into hours: 3900 s prints as 65:00.
        const long long whole = static_cast<long long>(t);
        std::fprintf(out, "<line x1=\"%.1f\" x2=\"%.1f\" y1=\"%.0f\" y2=\"%.0f\" stroke=\"black\"/>"
                          "<text x=\"%.1f\" y=\"%.0f\" text-anchor=\"middle\">%lld:%02lld</text>\n",
                     x(at), x(at), axisTop, axisTop + 5, x(at), axisTop + 18, whole / 60, whole % 60);
    }
    std::fprintf(out, "</svg>\n");
    // The prints above go unchecked because the stream remembers an error. Flushing first brings
    // out failures of text still in the buffer. The caller keeps `out` open or closes it.
    return std::fflush(out) == 0 && !std::ferror(out);
}

}  // namespace vorn::analysis
