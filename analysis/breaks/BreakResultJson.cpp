/*
 * Turns a judged result into a JSON object of three lists, running each through the same helper.
 */
#include "analysis/breaks/BreakResultJson.h"

namespace vorn::analysis::breaks {

namespace {

nlohmann::json List(const std::vector<Judged>& items) {
    // Made an array up front so an empty list prints as [] and not null.
    nlohmann::json list = nlohmann::json::array();
    for (const Judged& j : items)
        list.push_back({{"start", ToSeconds(j.span.start)}, {"end", ToSeconds(j.span.end)}, {"confidence", j.confidence}});
    return list;
}

}  // namespace

nlohmann::json ToJson(const BreakResult& result) {
    return {{"breaks", List(result.breaks)}, {"spots", List(result.spots)}, {"programme", List(result.programme)}};
}

}  // namespace vorn::analysis::breaks
