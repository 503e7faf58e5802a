/*
 * Prints one analysis result to an open stream as JSON, CSV, an edit list, chapters, a table or a
 * cut list, with WriteResult choosing the writer by name. Most writers have two shapes: when the
 * stages are present their breaks, cuts and beats are added or take the lead, otherwise the raw
 * lists of finder and detector are all there is. The writers only read the result and report no
 * errors themselves; WriteResult checks the stream once at the end. Times stay in Hns until they
 * are printed, as seconds, milliseconds or clock text.
 */
#include "analysis/output/ResultWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <vector>
#include <utility>

namespace vorn::analysis {
namespace {

// EDL actions: a commercial break is skipped, a scene marker only marks.
constexpr int kEdlCommercialBreak = 3;
constexpr int kEdlSceneMarker = 2;

// Rounded to 1/perUnit, as the other commands print them.
double Rounded(double value, double perUnit) { return std::round(value * perUnit) / perUnit; }
// Seconds rounded to milliseconds, as JSON numbers print them.
double JsonSeconds(Hns t) { return Rounded(ToSeconds(t), 1000.0); }
// Rounds halves away from zero: 14999 units give 1 ms, 15000 give 2, and -15000 give -2. Negative
// times are mirrored because integer division truncates towards zero, so adding 5000 to them
// directly would turn -15000 into -1.
long long Milliseconds(Hns t) { return t >= 0 ? (t + 5000) / 10000 : -((-t + 5000) / 10000); }

using Json = nlohmann::ordered_json;

// The kind is the rating's name and is written on request only: WriteJson asks for it for the
// finder's segments, not for the detector's.
Json Spans(const std::vector<RatedSpan>& spans, bool kinds) {
    // An explicit array, so that an empty list prints as [] and not null.
    Json list = Json::array();
    for (const RatedSpan& s : spans) {
        Json item = {{"start", JsonSeconds(s.start)}, {"end", JsonSeconds(s.end)}, {"rating", s.rating}};
        if (kinds) item["kind"] = RatingName(s.rating);
        list.push_back(item);
    }
    return list;
}

// Breaks, spots and programme parts share this form. Confidence is cut to three decimals, so
// 0.66667 prints as 0.667.
Json Judged(const std::vector<breaks::Judged>& items) {
    Json list = Json::array();
    for (const breaks::Judged& j : items) {
        list.push_back({{"start", JsonSeconds(j.span.start)}, {"end", JsonSeconds(j.span.end)},
                        {"confidence", Rounded(j.confidence, 1000.0)}});
    }
    return list;
}

// Adds the stages' lists at the top level of the object. The names "beats" and "tempo" belong to
// the stages here, which is why WriteJson puts the detector's lists under "detector" first.
void AddStageJson(const StageResults& stages, Json* json) {
    Json tempo = Json::array();
    for (const beats::TempoSegment& s : stages.beats.tempo) {
        tempo.push_back({{"start", JsonSeconds(s.start)}, {"end", JsonSeconds(s.end)},
                         {"bpmStart", Rounded(s.bpmStart, 1000.0)}, {"bpmEnd", Rounded(s.bpmEnd, 1000.0)},
                         {"confidence", Rounded(s.confidence, 1000.0)}});
    }
    (*json)["tempo"] = tempo;
    Json beats = Json::array();
    for (const beats::BeatEvent& b : stages.beats.beats) {
        beats.push_back({{"time", JsonSeconds(b.time)}, {"strength", Rounded(b.strength, 1000.0)},
                         {"confidence", Rounded(b.confidence, 1000.0)}});
    }
    (*json)["beats"] = beats;
    Json cuts = Json::array();
    for (const Cut& c : stages.shots.cuts) {
        cuts.push_back({{"time", JsonSeconds(c.time)}, {"kind", CutKindName(c.kind)},
                        {"confidence", Rounded(c.confidence, 1000.0)}});
    }
    (*json)["cuts"] = cuts;
    Json shots = Json::array();
    for (const Shot& s : stages.shots.shots) {
        shots.push_back({{"start", JsonSeconds(s.start)}, {"end", JsonSeconds(s.end)}, {"id", s.id}});
    }
    (*json)["shots"] = shots;
    (*json)["breaks"] = Judged(stages.breaks.breaks);
    (*json)["spots"] = Judged(stages.breaks.spots);
    (*json)["programme"] = Judged(stages.breaks.programme);
}

// The ordered JSON type prints keys in the order they are first set, so the order of these
// statements is the order of the output.
void WriteJson(const AnalysisResult& r, std::FILE* out) {
    Json json;
    json["schema"] = kRawResultSchema;
    json["command"] = "analyze";
    json["file"] = r.file;
    json["region"] = {{"start", JsonSeconds(r.region.start)}, {"end", JsonSeconds(r.region.end)}};
    // Present only when true; readers must take a missing key as false.
    if (r.silentAudio) json["silentAudio"] = true;
    json["parameters"] = {{"finderSensitivity", r.parameters.finderSensitivity},
                          {"finderMode", r.parameters.finderMode},
                          {"blackThreshold", r.parameters.blackThreshold},
                          {"sceneThreshold", r.parameters.sceneThreshold},
                          {"contentSensitivity", r.parameters.contentSensitivity},
                          {"beatSensitivity", r.parameters.beatSensitivity}};
    json["segments"] = Spans(r.segments, true);
    Json black = Json::array();
    for (const BlackScene& s : r.blackScenes) {
        black.push_back({{"start", JsonSeconds(s.start)}, {"end", JsonSeconds(s.end)}, {"luminance", Rounded(s.luminance, 1000.0)}});
    }
    json["blackScenes"] = black;
    Json scenes = Json::array();
    for (const Scene& s : r.scenes) scenes.push_back({{"start", JsonSeconds(s.start)}, {"end", JsonSeconds(s.end)}, {"id", s.id}});
    json["scenes"] = scenes;
    json["contentSegments"] = Spans(r.contentSegments, false);
    // Tempo and beats of the detector are built before the branch because both shapes contain
    // them, only in different places.
    Json tempo = Json::array();
    for (const TempoSegment& s : r.tempoSegments) {
        tempo.push_back({{"start", JsonSeconds(s.start)}, {"end", JsonSeconds(s.end)}, {"bpm", Rounded(s.bpm, 1000.0)}});
    }
    Json beats = Json::array();
    // Six decimals here, while the stages' beat strength has three.
    for (const Beat& b : r.beats) beats.push_back({{"time", JsonSeconds(b.time)}, {"strength", Rounded(b.strength, 1e6)}});
    if (!r.stages.present) {
        json["tempoSegments"] = tempo;
        json["beats"] = beats;
    } else {
        // Assigning to an existing key keeps its position, so the schema stays the first entry.
        json["schema"] = kResultSchema;
        const StageParameters& p = r.stages.parameters;
        // Two plain numbers in braces become an array, [min, max]; only pairs that begin with a
        // string become an object.
        json["parameters"]["tempoRange"] = {p.tempoMinBpm, p.tempoMaxBpm};
        json["parameters"]["minSpot"] = p.minSpot;
        json["parameters"]["maxSpot"] = p.maxSpot;
        json["parameters"]["minBreak"] = p.minBreak;
        json["detector"] = {{"tempoSegments", tempo}, {"beats", beats}};
        AddStageJson(r.stages, &json);
    }
    std::fprintf(out, "%s\n", json.dump(2).c_str());
}

// All lists share four columns, and the first names the list a row belongs to. What the value
// means depends on that list: a rating, luminance, id, tempo, strength or confidence. Events
// without a length leave the end empty, as in "beats,12.500,,0.750000". Names and numbers hold no
// commas, so nothing is quoted.
void WriteCsv(const AnalysisResult& r, std::FILE* out) {
    std::fprintf(out, "list,start,end,value\n");
    auto span = [out](const char* list, Hns start, Hns end, double value) {
        std::fprintf(out, "%s,%.3f,%.3f,%g\n", list, ToSeconds(start), ToSeconds(end), value);
    };
    for (const RatedSpan& s : r.segments) span("segments", s.start, s.end, s.rating);
    for (const BlackScene& s : r.blackScenes) span("blackScenes", s.start, s.end, Rounded(s.luminance, 1000.0));
    for (const Scene& s : r.scenes) span("scenes", s.start, s.end, s.id);
    for (const RatedSpan& s : r.contentSegments) span("contentSegments", s.start, s.end, s.rating);
    for (const TempoSegment& s : r.tempoSegments) std::fprintf(out, "tempoSegments,%.3f,%.3f,%.3f\n", ToSeconds(s.start), ToSeconds(s.end), s.bpm);
    for (const Beat& b : r.beats) std::fprintf(out, "beats,%.3f,,%.6f\n", ToSeconds(b.time), b.strength);
    // From here on come the stages' rows, mostly under singular names ("beat", "cut") that keep
    // them apart from the raw "beats" and the like.
    if (!r.stages.present) return;
    const StageResults& st = r.stages;
    for (const Cut& c : st.shots.cuts) std::fprintf(out, "cut,%.3f,,%.3f\n", ToSeconds(c.time), c.confidence);
    for (const Shot& s : st.shots.shots) span("shot", s.start, s.end, s.id);
    // The vectors are listed by pointer, since an initializer list would copy them.
    for (const auto& [list, items] : {std::pair<const char*, const std::vector<breaks::Judged>*>{"break", &st.breaks.breaks},
                                      {"spot", &st.breaks.spots},
                                      {"programme", &st.breaks.programme}}) {
        for (const breaks::Judged& j : *items) {
            std::fprintf(out, "%s,%.3f,%.3f,%.3f\n", list, ToSeconds(j.span.start), ToSeconds(j.span.end), j.confidence);
        }
    }
    for (const beats::TempoSegment& s : st.beats.tempo) {
        // There is one value column, so a segment whose tempo changes shows its starting tempo
        // only; JSON has both ends.
        std::fprintf(out, "tempo,%.3f,%.3f,%.3f\n", ToSeconds(s.start), ToSeconds(s.end), s.bpmStart);
    }
    for (const beats::BeatEvent& b : st.beats.beats) std::fprintf(out, "beat,%.3f,,%.3f\n", ToSeconds(b.time), b.strength);
}

// The stages' breaks as commercial breaks and their cuts as scene markers
// (raw: the finder's segments that are not programme and the beats), in time
// order.
void WriteEdl(const AnalysisResult& r, std::FILE* out) {
    // Common form for spans and single points, so both can be sorted together; a point has its end
    // equal to its start.
    struct Line {
        Hns start;
        Hns end;
        int action;
    };
    std::vector<Line> lines;
    if (r.stages.present) {
        for (const breaks::Judged& j : r.stages.breaks.breaks) lines.push_back({j.span.start, j.span.end, kEdlCommercialBreak});
        for (const Cut& c : r.stages.shots.cuts) lines.push_back({c.time, c.time, kEdlSceneMarker});
    } else {
        for (const RatedSpan& s : r.segments) {
            // The same limit as in RatingName: clips at 0.5 are marked as breaks just like
            // advertising at 0.25.
            if (s.rating < 1.0) lines.push_back({s.start, s.end, kEdlCommercialBreak});
        }
        for (const Beat& b : r.beats) lines.push_back({b.time, b.time, kEdlSceneMarker});
    }
    // Stable, so at equal starts the break, pushed first, precedes the cut or beat at its
    // beginning.
    std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.start < b.start; });
    for (const Line& line : lines) std::fprintf(out, "%.3f %.3f %d\n", ToSeconds(line.start), ToSeconds(line.end), line.action);
}

// One chapter per programme part and break of the stages (raw: per segment
// of the finder): chapters do not overlap, so the other lists stay out.
void WriteChapters(const AnalysisResult& r, std::FILE* out) {
    // FFmpeg recognises its metadata format by this first line.
    std::fprintf(out, ";FFMETADATA1\n");
    if (r.stages.present) {
        // Points into the result, which outlives the list and is not changed meanwhile, and
        // carries the kind that the record itself lacks.
        struct Part {
            const breaks::Judged* judged;
            const char* kind;
        };
        std::vector<Part> parts;
        for (const breaks::Judged& j : r.stages.breaks.programme) parts.push_back({&j, "programme"});
        for (const breaks::Judged& j : r.stages.breaks.breaks) parts.push_back({&j, "break"});
        // The two lists are each in time order, but programme parts and breaks alternate, so they
        // are merged by start.
        std::stable_sort(parts.begin(), parts.end(),
                         [](const Part& a, const Part& b) { return a.judged->span.start < b.judged->span.start; });
        // Numbers run through both kinds: "1 programme", "2 break", "3 programme".
        for (size_t i = 0; i < parts.size(); ++i) {
            const breaks::Judged& j = *parts[i].judged;
            // With a time base of 1/1000, START and END are whole milliseconds: 12.5 s is written
            // as 12500.
            std::fprintf(out, "\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=%lld\nEND=%lld\ntitle=%zu %s (confidence %.2f)\n",
                         Milliseconds(j.span.start), Milliseconds(j.span.end), i + 1, parts[i].kind, j.confidence);
        }
        return;
    }
    for (size_t i = 0; i < r.segments.size(); ++i) {
        const RatedSpan& s = r.segments[i];
        std::fprintf(out, "\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=%lld\nEND=%lld\ntitle=%zu %s (rating %.2f)\n",
                     Milliseconds(s.start), Milliseconds(s.end), i + 1, RatingName(s.rating), s.rating);
    }
}

// Prints a title with the count, then the header and numbered rows. The number takes six
// characters, which the header text must leave room for, and row has to finish the line with its
// own newline. An empty list shows its title with 0 and no header.
template <class Item, class Row>
void TableSection(std::FILE* out, const char* title, const std::vector<Item>& items, const char* header, Row row) {
    std::fprintf(out, "\n%s: %zu\n", title, items.size());
    if (items.empty()) return;
    std::fprintf(out, "%s\n", header);
    for (size_t i = 0; i < items.size(); ++i) {
        std::fprintf(out, "%4zu  ", i + 1);
        row(items[i]);
    }
}

void WriteStageTable(const StageResults& st, std::FILE* out) {
    const StageParameters& p = st.parameters;
    std::fprintf(out, "\nstages: tempo range %.1f - %.1f BPM, spots %.1f - %.1f s, breaks from %.1f s\n", p.tempoMinBpm,
                 p.tempoMaxBpm, p.minSpot, p.maxSpot, p.minBreak);
    // Leaves the line open so that each section can add its own columns. The widths 12, 12 and 10
    // match the header strings; changing one means changing the other.
    auto span = [out](Hns start, Hns end) {
        std::fprintf(out, "%12s  %12s  %10.3f", ClockText(start).c_str(), ClockText(end).c_str(), ToSeconds(end - start));
    };
    auto judged = [&](const breaks::Judged& j) {
        span(j.span.start, j.span.end);
        std::fprintf(out, "  %10.2f\n", j.confidence);
    };
    const char* judgedHeader = "   #         start           end      length  confidence";
    TableSection(out, "breaks", st.breaks.breaks, judgedHeader, judged);
    TableSection(out, "spots", st.breaks.spots, judgedHeader, judged);
    TableSection(out, "programme", st.breaks.programme, judgedHeader, judged);
    TableSection(out, "cuts", st.shots.cuts, "   #          time  kind      confidence", [&](const Cut& c) {
        std::fprintf(out, "%12s  %-8s  %10.2f\n", ClockText(c.time).c_str(), CutKindName(c.kind), c.confidence);
    });
    TableSection(out, "shots", st.shots.shots, "   #         start           end      length     id", [&](const Shot& s) {
        span(s.start, s.end);
        std::fprintf(out, "  %5d\n", s.id);
    });
    // The title names the stage because WriteTable has already printed the detector's own tempo
    // segments.
    TableSection(out, "tempo (beat stage)", st.beats.tempo,
                 "   #         start           end      length  bpm start  bpm end  confidence",
                 [&](const beats::TempoSegment& s) {
                     span(s.start, s.end);
                     std::fprintf(out, "  %9.2f  %7.2f  %10.2f\n", s.bpmStart, s.bpmEnd, s.confidence);
                 });
    // Only the count and the first and last time are shown. The test for empty is needed because
    // front and back are undefined on an empty vector.
    std::fprintf(out, "\nbeats (beat stage): %zu", st.beats.beats.size());
    if (!st.beats.beats.empty()) {
        std::fprintf(out, ", %s - %s", ClockText(st.beats.beats.front().time).c_str(),
                     ClockText(st.beats.beats.back().time).c_str());
    }
    std::fprintf(out, "\n");
}

// Prints the raw lists first and the stages' sections after them, so the first part looks the same
// with or without stages.
void WriteTable(const AnalysisResult& r, std::FILE* out) {
    const AnalysisParameters& p = r.parameters;
    std::fprintf(out, "file: %s\nregion: %s - %s\n", r.file.c_str(), ClockText(r.region.start).c_str(),
                 ClockText(r.region.end).c_str());
    std::fprintf(out, "parameters: finder %.3f (mode %d), black %.3f, scene %.3f, content %.3f, beats %.3f\n",
                 p.finderSensitivity, p.finderMode, p.blackThreshold, p.sceneThreshold, p.contentSensitivity,
                 p.beatSensitivity);
    auto span = [out](Hns start, Hns end) {
        std::fprintf(out, "%12s  %12s  %10.3f", ClockText(start).c_str(), ClockText(end).c_str(), ToSeconds(end - start));
    };
    TableSection(out, "segments (content finder)", r.segments, "   #         start           end      length  rating  kind",
                 [&](const RatedSpan& s) {
                     span(s.start, s.end);
                     std::fprintf(out, "  %6.2f  %s\n", s.rating, RatingName(s.rating));
                 });
    TableSection(out, "black scenes", r.blackScenes, "   #         start           end      length  luminance",
                 [&](const BlackScene& s) {
                     span(s.start, s.end);
                     std::fprintf(out, "  %9.3f\n", s.luminance);
                 });
    TableSection(out, "scenes", r.scenes, "   #         start           end      length     id", [&](const Scene& s) {
        span(s.start, s.end);
        std::fprintf(out, "  %5d\n", s.id);
    });
    TableSection(out, "content segments (content detector)", r.contentSegments,
                 "   #         start           end      length  rating  kind", [&](const RatedSpan& s) {
                     span(s.start, s.end);
                     std::fprintf(out, "  %6.2f  %s\n", s.rating, RatingName(s.rating));
                 });
    TableSection(out, "tempo segments", r.tempoSegments, "   #         start           end      length      bpm",
                 [&](const TempoSegment& s) {
                     span(s.start, s.end);
                     std::fprintf(out, "  %7.2f\n", s.bpm);
                 });
    // The beats in one line: their list is long (JSON and CSV give it whole).
    std::fprintf(out, "\nbeats: %zu", r.beats.size());
    // One interval takes two beats; with fewer, only the count is printed.
    if (r.beats.size() >= 2) {
        std::vector<Hns> intervals;
        for (size_t i = 1; i < r.beats.size(); ++i) intervals.push_back(r.beats[i].time - r.beats[i - 1].time);
        // Puts just the middle element in place, which is cheaper than a full sort. For an even
        // number it is the upper of the two middle ones: of 0.4, 0.5, 0.6 and 0.7 s it takes 0.6.
        std::nth_element(intervals.begin(), intervals.begin() + intervals.size() / 2, intervals.end());
        const Hns median = intervals[intervals.size() / 2];
        std::fprintf(out, ", %s - %s, median interval %.3f s", ClockText(r.beats.front().time).c_str(),
                     ClockText(r.beats.back().time).c_str(), ToSeconds(median));
        // Beats at the same time can make the median 0, which must not be divided by. A median of
        // 0.5 s gives 120 BPM.
        if (median > 0) std::fprintf(out, " (%.1f BPM)", 60.0 / ToSeconds(median));
    }
    std::fprintf(out, "\n");
    if (r.stages.present) WriteStageTable(r.stages, out);
}

}  // namespace

// Rounds to milliseconds before splitting, so a carry reaches the higher units: 59.9996 s becomes
// 1:00.000 and not 0:60.000. The sign is printed apart because remainders of a negative number
// would be negative too.
std::string ClockText(Hns time) {
    const char* sign = time < 0 ? "-" : "";
    const long long ms = std::llabs(Milliseconds(time));
    const long long hours = ms / 3600000;
    char text[48];
    // Hours appear only when needed: 3725250 ms is 1:02:05.250, while 65250 ms is 1:05.250 with
    // unpadded minutes.
    if (hours > 0) {
        std::snprintf(text, sizeof text, "%s%lld:%02lld:%02lld.%03lld", sign, hours, ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
    } else {
        std::snprintf(text, sizeof text, "%s%lld:%02lld.%03lld", sign, ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
    }
    return text;
}

// Each name covers the range from its limit up to the next, so 0.75 is still a clip and anything
// below 0.5 is advertising. The text is a literal, so callers may keep the pointer and must not
// free it.
const char* RatingName(double rating) {
    if (rating >= 1.0) return "programme";
    if (rating >= 0.5) return "clip";
    return "advertising";
}

// The format name must match exactly, in lower case. False means either an unknown format, in
// which case nothing was written, or a failed stream.
bool WriteResult(const AnalysisResult& result, const std::string& format, std::FILE* out) {
    if (format == "json") {
        WriteJson(result, out);
    } else if (format == "csv") {
        WriteCsv(result, out);
    } else if (format == "edl") {
        WriteEdl(result, out);
    } else if (format == "chapters") {
        WriteChapters(result, out);
    } else if (format == "table") {
        WriteTable(result, out);
    } else if (format == "cutlist") {
        // Lists the parts to keep, one start and end in seconds per line. With no programme parts
        // the output is empty, which still counts as success.
        for (const breaks::Judged& j : result.stages.breaks.programme) {
            std::fprintf(out, "%.3f %.3f\n", ToSeconds(j.span.start), ToSeconds(j.span.end));
        }
    } else {
        return false;
    }
    // Output is buffered, so a full disk may show only on flushing; ferror also catches a write
    // that failed earlier. The stream stays open for the caller.
    return std::fflush(out) == 0 && !std::ferror(out);
}

}  // namespace vorn::analysis
