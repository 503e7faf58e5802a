// The forms of an AnalysisResult: a summary table, one JSON document, one CSV
// table, an edit decision list, FFmpeg's chapter metadata and an SVG
// timeline. Times print in seconds.
#ifndef VORN_ANALYSIS_OUTPUT_RESULTWRITER_H
#define VORN_ANALYSIS_OUTPUT_RESULTWRITER_H

#include <cstdio>
#include <string>

#include "analysis/AnalysisResult.h"

namespace vorn::analysis {

// Version of the JSON document's layout ("schema"): raised when a key
// changes meaning or goes; new keys may come without it. A result without
// the stages' lists (a raw pass) prints the first layout, the component's
// lists alone; with them `tempoSegments` and `beats` move under `detector`
// and `tempo`, `beats`, `cuts`, `shots`, `breaks`, `spots`, `programme` are
// the stages'.
constexpr int kRawResultSchema = 1;
constexpr int kResultSchema = 2;

// `format` is one of table, json, csv, edl, chapters, or cutlist (the
// stages' programme parts as "start end" lines in seconds; nothing in a raw
// result). false when writing failed or the format is unknown.
bool WriteResult(const AnalysisResult& result, const std::string& format, std::FILE* out);

// One timeline with a track per list (the stages' after the component's).
// A non-empty shotThumbnails links each shot to its picture
// shotThumbnails/shot-NNNN.jpg (NNNN: the shot's number from 1), a path as
// the SVG's reader resolves it. false when writing failed.
bool WriteTimeline(const AnalysisResult& result, std::FILE* out, const std::string& shotThumbnails = {});

// The file name of the n-th shot's thumbnail (n from 1): "shot-0001.jpg".
std::string ShotThumbnailName(size_t n);

// "m:ss.mmm", or "h:mm:ss.mmm" from one hour on.
std::string ClockText(Hns time);
// "programme" (1.0), "clip" (0.5) or "advertising" (below).
const char* RatingName(double rating);

}  // namespace vorn::analysis

#endif
