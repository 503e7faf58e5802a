/*
 * Turns tempo segments and beats into JSON objects in their given order, converting times from 100
 * ns counts to seconds; ToJson joins both lists in one object.
 */
#include "analysis/beats/BeatsJson.h"

namespace vorn::analysis::beats {

nlohmann::json TempoJson(const std::vector<TempoSegment>& tempo) {
    // Starting from an explicit array makes an empty result come out as [] rather than null.
    nlohmann::json list = nlohmann::json::array();
    for (const TempoSegment& s : tempo) {
        list.push_back({{"start", ToSeconds(s.start)},
                        {"end", ToSeconds(s.end)},
                        {"bpmStart", s.bpmStart},
                        {"bpmEnd", s.bpmEnd},
                        {"confidence", s.confidence}});
    }
    return list;
}

nlohmann::json BeatsJson(const std::vector<BeatEvent>& beats) {
    nlohmann::json list = nlohmann::json::array();
    for (const BeatEvent& b : beats) {
        list.push_back({{"time", ToSeconds(b.time)}, {"strength", b.strength}, {"confidence", b.confidence}});
    }
    return list;
}

nlohmann::json ToJson(const BeatResult& result) {
    return {{"tempo", TempoJson(result.tempo)}, {"beats", BeatsJson(result.beats)}};
}

}  // namespace vorn::analysis::beats
