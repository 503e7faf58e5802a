/*
 * Turns the results of the find and beats commands into text on a stream the caller has opened and
 * will close. WriteFind and WriteBeats each choose a layout by format name: json, csv, edl,
 * chapters, and a readable table for any other name. WriteBeats first decides by result.staged
 * whether the beat stage's lists or the detector's are the main output. Times arrive as 100-ns
 * counts and pass through a few shared helpers, so that rounding is alike across the layouts. Each
 * writer ends by flushing and reports whether the stream took everything.
 */
#include "host/Results.h"
#include "platform/TimeMath.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace VornHost {
namespace {

using VornMultiZodivEruverter::kHnsPerMillisecond;
using VornMultiZodivEruverter::kHnsPerSecond;


double Seconds(int64_t hns) { return static_cast<double>(hns) / kHnsPerSecond; }

// Seconds rounded to milliseconds, as JSON numbers print them.
double JsonSeconds(int64_t hns) { return std::round(Seconds(hns) * 1000.0) / 1000.0; }

// Rounds to the nearest millisecond, halves away from zero. Integer division truncates towards
// zero, so adding half works just for non-negative counts, and negative ones are mirrored: 15000
// gives (15000 + 5000) / 10000 = 2, and -15000 gives -2.
int64_t Milliseconds(int64_t hns) {
    constexpr int64_t kHalf = kHnsPerMillisecond / 2;
    return hns >= 0 ? (hns + kHalf) / kHnsPerMillisecond : -((-hns + kHalf) / kHnsPerMillisecond);
}

// Decides how Segment::value is read throughout: a scene group number in the video framework, a
// rating in any other.
bool IsRating(const FindResult& result) { return result.framework != "video"; }

// One chapter in FFmpeg's metadata format. The time base of 1/1000 is why start and end are
// written in milliseconds. The title goes out unescaped, which works because the titles built here
// hold none of the characters the format reserves (=, ;, #, backslash, newline); a title from
// another source would have to be escaped first.
void WriteChapter(std::FILE* out, int64_t start, int64_t end, const std::string& title) {
    std::fprintf(out, "\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=%lld\nEND=%lld\ntitle=%s\n",
                 static_cast<long long>(Milliseconds(start)), static_cast<long long>(Milliseconds(end)), title.c_str());
}

// Numbers from 1 while index counts from 0: index 1 with a rating of 0.5 gives "2 clip (rating
// 0.50)".
std::string SegmentTitle(const FindResult& result, const Segment& segment, size_t index) {
    char text[96];
    if (IsRating(result)) {
        std::snprintf(text, sizeof text, "%zu %s (rating %.2f)", index + 1, RatingName(segment.value), segment.value);
    } else {
        std::snprintf(text, sizeof text, "%zu scene group %.0f", index + 1, segment.value);
    }
    return text;
}

}  // namespace

std::string ClockText(int64_t hns) {
    const char* sign = hns < 0 ? "-" : "";
    // Rounding comes before the split into fields, so a carry reaches the minutes: 59.9996 seconds
    // becomes 60000 ms and prints 1:00.000, not 0:60.000. The fields are taken from the absolute
    // value, since % on a negative number would give negative parts.
    const int64_t ms = std::llabs(Milliseconds(hns));
    const long long hours = ms / 3600000;
    const long long minutes = ms / 60000 % 60;
    const long long seconds = ms / 1000 % 60;
    const long long millis = ms % 1000;
    char text[48];
    // Hours appear only when there are some: 75.5 seconds prints 1:15.500 and 3661.25 seconds
    // prints 1:01:01.250.
    if (hours > 0) {
        std::snprintf(text, sizeof text, "%s%lld:%02lld:%02lld.%03lld", sign, hours, minutes, seconds, millis);
    } else {
        std::snprintf(text, sizeof text, "%s%lld:%02lld.%03lld", sign, minutes, seconds, millis);
    }
    return text;
}

// Each name covers the range from its cut-off up to the next, so 0.75 is still a clip and anything
// below 0.5 is advertising. The strings are literals and need no freeing.
const char* RatingName(double rating) {
    if (rating >= 1.0) return "programme";
    if (rating >= 0.5) return "clip";
    return "advertising";
}

bool WriteFind(const FindResult& result, const std::string& format, std::FILE* out) {
    if (format == "json") {
        // ordered_json keeps keys in the order they are added; the plain json type would sort them
        // by name.
        nlohmann::ordered_json json;
        json["command"] = "find";
        json["file"] = result.file;
        json["framework"] = result.framework;
        json["sensitivity"] = result.sensitivity;
        json["mode"] = result.mode;
        nlohmann::ordered_json segments = nlohmann::ordered_json::array();
        for (const Segment& segment : result.segments) {
            nlohmann::ordered_json item;
            item["start"] = JsonSeconds(segment.start);
            item["end"] = JsonSeconds(segment.end);
            // The key depends on the framework, so a reader can't take a group number for a
            // rating; "kind" exists for ratings alone.
            if (IsRating(result)) {
                item["rating"] = segment.value;
                item["kind"] = RatingName(segment.value);
            } else {
                item["group"] = segment.value;
            }
            segments.push_back(item);
        }
        json["segments"] = segments;
        std::fprintf(out, "%s\n", json.dump(2).c_str());
    } else if (format == "csv") {
        // The fourth column's heading follows the framework, and its values print with %g, so 1.0
        // appears as 1.
        std::fprintf(out, "start,end,length,%s\n", IsRating(result) ? "rating" : "group");
        for (const Segment& segment : result.segments) {
            std::fprintf(out, "%.3f,%.3f,%.3f,%g\n", Seconds(segment.start), Seconds(segment.end),
                         Seconds(segment.end - segment.start), segment.value);
        }
    } else if (format == "edl") {
        // Segments that are not programme are commercial breaks (action 3);
        // in the video framework every segment is a scene marker (action 2).
        for (const Segment& segment : result.segments) {
            // The rating test comes first because a video group number is often 1 or more and
            // would otherwise be skipped as programme.
            if (IsRating(result) && segment.value >= 1.0) continue;
            std::fprintf(out, "%.3f %.3f %d\n", Seconds(segment.start), Seconds(segment.end), IsRating(result) ? 3 : 2);
        }
    } else if (format == "chapters") {
        // FFmpeg recognises a metadata file by this first line, so it is written even when there
        // are no segments.
        std::fprintf(out, ";FFMETADATA1\n");
        for (size_t i = 0; i < result.segments.size(); ++i) {
            WriteChapter(out, result.segments[i].start, result.segments[i].end,
                         SegmentTitle(result, result.segments[i], i));
        }
    } else {
        // The table is the fallback: an unknown format name ends up here rather than failing.
        std::fprintf(out, "file: %s\nframework: %s, sensitivity %.3f, mode %d\n", result.file.c_str(),
                     result.framework.c_str(), result.sensitivity, result.mode);
        std::fprintf(out, "%zu segments\n", result.segments.size());
        // The column widths repeat those of the row format below and have to change with them. In
        // the video framework the last heading and its cells are empty strings.
        std::fprintf(out, "%4s  %12s  %12s  %10s  %6s  %s\n", "#", "start", "end", "length", IsRating(result) ? "rating" : "group",
                     IsRating(result) ? "kind" : "");
        for (size_t i = 0; i < result.segments.size(); ++i) {
            const Segment& segment = result.segments[i];
            std::fprintf(out, "%4zu  %12s  %12s  %10.3f  %6.2f  %s\n", i + 1, ClockText(segment.start).c_str(),
                         ClockText(segment.end).c_str(), Seconds(segment.end - segment.start), segment.value,
                         IsRating(result) ? RatingName(segment.value) : "");
        }
    }
    // Output is buffered, so a full disk may show up only at the flush; ferror also catches a
    // failure in an earlier fprintf, whose return values are not checked.
    return std::fflush(out) == 0 && !std::ferror(out);
}

namespace {

// The detector's lists alone, as without the beat stage.
bool WriteDetectorBeats(const BeatResult& result, const std::string& format, std::FILE* out) {
    if (format == "json") {
        nlohmann::ordered_json json;
        json["command"] = "beats";
        json["file"] = result.file;
        json["sensitivity"] = result.sensitivity;
        nlohmann::ordered_json tempo = nlohmann::ordered_json::array();
        for (const TempoSegment& segment : result.tempo) {
            // Every inner pair starts with a string, which makes the JSON library build an object
            // from the braces rather than an array of arrays.
            tempo.push_back({{"start", JsonSeconds(segment.start)},
                             {"end", JsonSeconds(segment.end)},
                             {"bpm", std::round(segment.tempo * 1000.0) / 1000.0}});
        }
        nlohmann::ordered_json beats = nlohmann::ordered_json::array();
        for (const Beat& beat : result.beats) {
            // Strength keeps six decimals and bpm three, the same precision as the CSV rows.
            beats.push_back({{"time", JsonSeconds(beat.time)}, {"strength", std::round(beat.strength * 1e6) / 1e6}});
        }
        json["tempoSegments"] = tempo;
        json["beats"] = beats;
        std::fprintf(out, "%s\n", json.dump(2).c_str());
    } else if (format == "csv") {
        std::fprintf(out, "kind,start,end,value\n");
        for (const TempoSegment& segment : result.tempo) {
            std::fprintf(out, "tempo,%.3f,%.3f,%.3f\n", Seconds(segment.start), Seconds(segment.end), segment.tempo);
        }
        // A beat is a moment, so its end column stays empty; the double comma keeps the strength
        // under "value".
        for (const Beat& beat : result.beats) std::fprintf(out, "beat,%.3f,,%.6f\n", Seconds(beat.time), beat.strength);
    } else if (format == "edl") {
        // Beats as scene markers (action 2).
        for (const Beat& beat : result.beats) std::fprintf(out, "%.3f %.3f 2\n", Seconds(beat.time), Seconds(beat.time));
    } else if (format == "chapters") {
        std::fprintf(out, ";FFMETADATA1\n");
        // Chapters come from the tempo segments, since beats have no length; the EDL above does
        // the reverse and lists just the beats.
        for (const TempoSegment& segment : result.tempo) {
            char title[64];
            std::snprintf(title, sizeof title, "%.1f BPM", segment.tempo);
            WriteChapter(out, segment.start, segment.end, title);
        }
    } else {
        std::fprintf(out, "file: %s\nsensitivity %.3f\n", result.file.c_str(), result.sensitivity);
        // The count line and the column headings are printed even for an empty list.
        std::fprintf(out, "%zu tempo segments\n%4s  %12s  %12s  %8s\n", result.tempo.size(), "#", "start", "end", "bpm");
        for (size_t i = 0; i < result.tempo.size(); ++i) {
            const TempoSegment& segment = result.tempo[i];
            std::fprintf(out, "%4zu  %12s  %12s  %8.2f\n", i + 1, ClockText(segment.start).c_str(),
                         ClockText(segment.end).c_str(), segment.tempo);
        }
        std::fprintf(out, "%zu beats\n%4s  %12s  %8s\n", result.beats.size(), "#", "time", "strength");
        for (size_t i = 0; i < result.beats.size(); ++i) {
            std::fprintf(out, "%4zu  %12s  %8.4f\n", i + 1, ClockText(result.beats[i].time).c_str(),
                         result.beats[i].strength);
        }
    }
    return std::fflush(out) == 0 && !std::ferror(out);
}

// The beat stage's lists, the detector's under "detector" (JSON) or as
// detectorTempo and detectorBeat rows (CSV).
bool WriteStageBeats(const BeatResult& result, const std::string& format, std::FILE* out) {
    // Three decimals for the stage's values. The lambda hides the library's round within this
    // function, so the detector's six-decimal strengths further down call std::round by name.
    const auto round = [](double value) { return std::round(value * 1000.0) / 1000.0; };
    // These names stand for the stage's lists from here on; result.tempo and result.beats are
    // still the detector's.
    const std::vector<vorn::analysis::beats::TempoSegment>& tempo = result.stage.tempo;
    const std::vector<vorn::analysis::beats::BeatEvent>& beats = result.stage.beats;
    if (format == "json") {
        nlohmann::ordered_json json;
        json["command"] = "beats";
        json["file"] = result.file;
        json["sensitivity"] = result.sensitivity;
        // Two numbers in braces become a JSON array, [min, max], because the first element is not
        // a string.
        json["tempoRange"] = {result.tempoMinBpm, result.tempoMaxBpm};
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const auto& s : tempo) {
            list.push_back({{"start", JsonSeconds(s.start)}, {"end", JsonSeconds(s.end)}, {"bpmStart", round(s.bpmStart)},
                            {"bpmEnd", round(s.bpmEnd)}, {"confidence", round(s.confidence)}});
        }
        json["tempo"] = list;
        // The list can be reused because json["tempo"] already holds its own copy.
        list = nlohmann::ordered_json::array();
        for (const auto& b : beats) {
            list.push_back({{"time", JsonSeconds(b.time)}, {"strength", round(b.strength)}, {"confidence", round(b.confidence)}});
        }
        json["beats"] = list;
        nlohmann::ordered_json detectorTempo = nlohmann::ordered_json::array();
        for (const TempoSegment& segment : result.tempo) {
            detectorTempo.push_back({{"start", JsonSeconds(segment.start)},
                                     {"end", JsonSeconds(segment.end)},
                                     {"bpm", std::round(segment.tempo * 1000.0) / 1000.0}});
        }
        nlohmann::ordered_json detectorBeats = nlohmann::ordered_json::array();
        for (const Beat& beat : result.beats) {
            detectorBeats.push_back({{"time", JsonSeconds(beat.time)}, {"strength", std::round(beat.strength * 1e6) / 1e6}});
        }
        // Nested under its own key, the detector's output keeps the key names and rounding that
        // WriteDetectorBeats uses at the top level.
        json["detector"] = {{"tempoSegments", detectorTempo}, {"beats", detectorBeats}};
        std::fprintf(out, "%s\n", json.dump(2).c_str());
    } else if (format == "csv") {
        std::fprintf(out, "kind,start,end,value\n");
        for (const auto& s : tempo) {
            // The four columns have room for one value, so a tempo row carries the starting bpm;
            // the ending bpm and the confidence are in the JSON and the table.
            std::fprintf(out, "tempo,%.3f,%.3f,%.3f\n", Seconds(s.start), Seconds(s.end), s.bpmStart);
        }
        for (const auto& b : beats) std::fprintf(out, "beat,%.3f,,%.3f\n", Seconds(b.time), b.strength);
        // The detector's rows follow with their own kinds, so a reader that filters on "tempo" or
        // "beat" gets the stage's rows alone.
        for (const TempoSegment& segment : result.tempo) {
            std::fprintf(out, "detectorTempo,%.3f,%.3f,%.3f\n", Seconds(segment.start), Seconds(segment.end), segment.tempo);
        }
        for (const Beat& beat : result.beats) {
            std::fprintf(out, "detectorBeat,%.3f,,%.6f\n", Seconds(beat.time), beat.strength);
        }
    } else if (format == "edl") {
        // The EDL and the chapters use the stage's lists alone: neither layout has a field to tell
        // the detector's entries apart.
        for (const auto& b : beats) std::fprintf(out, "%.3f %.3f 2\n", Seconds(b.time), Seconds(b.time));
    } else if (format == "chapters") {
        std::fprintf(out, ";FFMETADATA1\n");
        for (const auto& s : tempo) {
            char title[64];
            // Titles show one decimal, so a drift under 0.05 counts as steady: 120.0 to 120.04
            // gives "120.0 BPM", while 120.0 to 121.5 gives "120.0 - 121.5 BPM".
            if (std::fabs(s.bpmEnd - s.bpmStart) < 0.05) {
                std::snprintf(title, sizeof title, "%.1f BPM", s.bpmStart);
            } else {
                std::snprintf(title, sizeof title, "%.1f - %.1f BPM", s.bpmStart, s.bpmEnd);
            }
            WriteChapter(out, s.start, s.end, title);
        }
    } else {
        std::fprintf(out, "file: %s\nsensitivity %.3f, tempo range %.1f - %.1f BPM\n", result.file.c_str(),
                     result.sensitivity, result.tempoMinBpm, result.tempoMaxBpm);
        std::fprintf(out, "%zu tempo segments\n%4s  %12s  %12s  %9s  %8s  %10s\n", tempo.size(), "#", "start", "end",
                     "bpm start", "bpm end", "confidence");
        for (size_t i = 0; i < tempo.size(); ++i) {
            std::fprintf(out, "%4zu  %12s  %12s  %9.2f  %8.2f  %10.2f\n", i + 1, ClockText(tempo[i].start).c_str(),
                         ClockText(tempo[i].end).c_str(), tempo[i].bpmStart, tempo[i].bpmEnd, tempo[i].confidence);
        }
        std::fprintf(out, "%zu beats\n%4s  %12s  %8s  %10s\n", beats.size(), "#", "time", "strength", "confidence");
        for (size_t i = 0; i < beats.size(); ++i) {
            std::fprintf(out, "%4zu  %12s  %8.3f  %10.2f\n", i + 1, ClockText(beats[i].time).c_str(), beats[i].strength,
                         beats[i].confidence);
        }
        // The table gives just the size of the detector's lists, which shows how far the stage's
        // counts differ from them.
        std::fprintf(out, "detector: %zu tempo segments, %zu beats (--raw lists them)\n", result.tempo.size(),
                     result.beats.size());
    }
    return std::fflush(out) == 0 && !std::ferror(out);
}

}  // namespace

// Both writers accept the same format names, but their JSON differs: the tempo list is "tempo"
// with the stage and "tempoSegments" without it.
bool WriteBeats(const BeatResult& result, const std::string& format, std::FILE* out) {
    return result.staged ? WriteStageBeats(result, format, out) : WriteDetectorBeats(result, format, out);
}

}  // namespace VornHost
