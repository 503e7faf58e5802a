// What the commands found, and its forms of output.
#ifndef VORN_HOST_HOSTRESULTS_H
#define VORN_HOST_HOSTRESULTS_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "analysis/beats/BeatRecords.h"

namespace VornHost {

struct Segment {
    int64_t start;  // 100-ns units
    int64_t end;
    double value;   // rating 0.25, 0.5, 1.0; a scene group number in the video framework
};

struct LevelPoint {
    int64_t time;
    double level;
};

struct FindResult {
    std::string file;
    std::string framework;
    double sensitivity = 0.0;
    int mode = 0;
    std::vector<Segment> segments;
    std::vector<LevelPoint> levels;  // the scan's audio levels, for the plot
};

struct TempoSegment {
    int64_t start;
    int64_t end;
    double tempo;  // beats per minute
};

struct Beat {
    int64_t time;
    double strength;
};

struct BeatResult {
    std::string file;
    double sensitivity = 0.0;
    std::vector<TempoSegment> tempo;  // the detector's
    std::vector<Beat> beats;
    // The beat stage's lists (analysis/beats/), printed instead of the
    // detector's, which then come under "detector"; staged is false for a
    // raw run.
    bool staged = false;
    double tempoMinBpm = 0.0;
    double tempoMaxBpm = 0.0;
    vorn::analysis::beats::BeatResult stage;
};

// "m:ss.mmm", or "h:mm:ss.mmm" from one hour on.
std::string ClockText(int64_t hns);

// A name for a rating: "programme", "clip", "advertising".
const char* RatingName(double rating);

// Writes in `format` (table, json, csv, edl, chapters). false when writing failed.
bool WriteFind(const FindResult& result, const std::string& format, std::FILE* out);
bool WriteBeats(const BeatResult& result, const std::string& format, std::FILE* out);

// An SVG timeline of either or both results (null for none), written as an
// OutputFile: false when the file cannot be written, which then holds what
// it held before.
bool WritePlot(const std::string& path, const FindResult* find, const BeatResult* beats);

}  // namespace VornHost

#endif
