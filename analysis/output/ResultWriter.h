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
// changes meaning or goes; new keys may come without it.
constexpr int kResultSchema = 1;

// `format` is one of table, json, csv, edl, chapters. false when writing
// failed or the format is unknown.
bool WriteResult(const AnalysisResult& result, const std::string& format, std::FILE* out);

// One timeline with a track per list. false when writing failed.
bool WriteTimeline(const AnalysisResult& result, std::FILE* out);

// "m:ss.mmm", or "h:mm:ss.mmm" from one hour on.
std::string ClockText(Hns time);
// "programme" (1.0), "clip" (0.5) or "advertising" (below).
const char* RatingName(double rating);

}  // namespace vorn::analysis

#endif
