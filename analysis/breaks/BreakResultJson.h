// The break judgement's result as JSON: {"breaks", "spots", "programme"},
// each a list of {"start", "end", "confidence"} with times in seconds.
#ifndef VORN_ANALYSIS_BREAKS_BREAKRESULTJSON_H
#define VORN_ANALYSIS_BREAKS_BREAKRESULTJSON_H

#include <nlohmann/json.hpp>

#include "analysis/breaks/BreakResult.h"

namespace vorn::analysis::breaks {

nlohmann::json ToJson(const BreakResult& result);

}  // namespace vorn::analysis::breaks

#endif
