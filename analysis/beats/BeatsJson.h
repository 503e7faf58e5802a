// The stage's results as JSON: {"tempo": [{"start", "end", "bpmStart",
// "bpmEnd", "confidence"}], "beats": [{"time", "strength", "confidence"}]},
// times in seconds.
#ifndef VORN_ANALYSIS_BEATS_BEATSJSON_H
#define VORN_ANALYSIS_BEATS_BEATSJSON_H

#include <nlohmann/json.hpp>

#include "analysis/beats/BeatRecords.h"

namespace vorn::analysis::beats {

nlohmann::json TempoJson(const std::vector<TempoSegment>& tempo);
nlohmann::json BeatsJson(const std::vector<BeatEvent>& beats);
// Both lists under their keys.
nlohmann::json ToJson(const BeatResult& result);

}  // namespace vorn::analysis::beats

#endif
