/*
 * Writes the stage results as one JSON object and reads them back. Each list is an array of rows
 * whose values are known by position alone, so the saving and the loading code must keep the same
 * order. Loading fills a result of its own and hands it over only once every list has been read.
 */
#include "analysis/stages/StageState.h"

#include <fstream>
#include <nlohmann/json.hpp>

namespace vorn::analysis {

namespace {

// Stored in each file and compared on loading; a change to the order or number of values in a row
// needs a new number, or older files would be misread.
constexpr int kStageStateSchema = 1;

using Json = nlohmann::json;

// One row per item: start, end, confidence; SpansFrom reads the same three positions.
Json Spans(const std::vector<breaks::Judged>& items) {
    Json list = Json::array();
    for (const breaks::Judged& j : items) list.push_back({j.span.start, j.span.end, j.confidence});
    return list;
}

std::vector<breaks::Judged> SpansFrom(const Json& list) {
    std::vector<breaks::Judged> items;
    for (const Json& j : list) items.push_back({{j.at(0).get<Hns>(), j.at(1).get<Hns>()}, j.at(2).get<double>()});
    return items;
}

// Inverts CutKindName by trying each kind, so the spelling lives in one place; a new kind must
// join this list or its cuts make the whole file unloadable.
CutKind CutKindFrom(const std::string& name) {
    for (CutKind kind : {CutKind::Hard, CutKind::Fade, CutKind::Dissolve}) {
        if (name == CutKindName(kind)) return kind;
    }
    throw std::out_of_range("cut kind " + name);
}

}  // namespace

bool SaveStageState(const std::string& path, const StageResults& stages) {
    const StageParameters& p = stages.parameters;
    Json json;
    json["schema"] = kStageStateSchema;
    // Five numbers by position, in the order LoadStageState puts them back into StageParameters.
    json["parameters"] = {p.tempoMinBpm, p.tempoMaxBpm, p.minSpot, p.maxSpot, p.minBreak};
    Json tempo = Json::array();
    for (const beats::TempoSegment& s : stages.beats.tempo) {
        tempo.push_back({s.start, s.end, s.bpmStart, s.bpmEnd, s.confidence});
    }
    Json beats = Json::array();
    for (const beats::BeatEvent& b : stages.beats.beats) beats.push_back({b.time, b.strength, b.confidence});
    Json cuts = Json::array();
    for (const Cut& c : stages.shots.cuts) cuts.push_back({c.time, CutKindName(c.kind), c.confidence});
    Json shots = Json::array();
    for (const Shot& s : stages.shots.shots) shots.push_back({s.start, s.end, s.id});
    json["tempo"] = tempo;
    json["beats"] = beats;
    json["cuts"] = cuts;
    json["shots"] = shots;
    json["breaks"] = Spans(stages.breaks.breaks);
    json["spots"] = Spans(stages.breaks.spots);
    json["programme"] = Spans(stages.breaks.programme);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << json.dump() << '\n';
    // Buffered output may fail only when it is written out, so the flush comes before the stream
    // is tested; a file that never opened also ends up false here.
    file.flush();
    return static_cast<bool>(file);
}

bool LoadStageState(const std::string& path, StageResults* stages) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    StageResults loaded;
    try {
        const Json json = Json::parse(file);
        if (json.at("schema").get<int>() != kStageStateSchema) return false;
        const Json& p = json.at("parameters");
        loaded.parameters = {p.at(0).get<double>(), p.at(1).get<double>(), p.at(2).get<double>(), p.at(3).get<double>(),
                             p.at(4).get<double>()};
        for (const Json& s : json.at("tempo")) {
            loaded.beats.tempo.push_back({s.at(0).get<Hns>(), s.at(1).get<Hns>(), s.at(2).get<double>(),
                                          s.at(3).get<double>(), s.at(4).get<double>()});
        }
        for (const Json& b : json.at("beats")) {
            loaded.beats.beats.push_back({b.at(0).get<Hns>(), b.at(1).get<double>(), b.at(2).get<double>()});
        }
        for (const Json& c : json.at("cuts")) {
            loaded.shots.cuts.push_back({c.at(0).get<Hns>(), CutKindFrom(c.at(1).get<std::string>()), c.at(2).get<double>()});
        }
        for (const Json& s : json.at("shots")) {
            loaded.shots.shots.push_back({s.at(0).get<Hns>(), s.at(1).get<Hns>(), s.at(2).get<int>()});
        }
        loaded.breaks.breaks = SpansFrom(json.at("breaks"));
        loaded.breaks.spots = SpansFrom(json.at("spots"));
        loaded.breaks.programme = SpansFrom(json.at("programme"));
    } catch (const nlohmann::json::exception&) {
        // Covers text that is no JSON, a missing key, a row that is too short and a value of the
        // wrong type; the library's own out_of_range derives from this class too.
        return false;
    } catch (const std::out_of_range&) {
        // Thrown by CutKindFrom for an unknown name; it is no JSON exception and needs its own
        // handler.
        return false;
    }
    // The flag is not stored in the file; a complete load sets it.
    loaded.present = true;
    *stages = std::move(loaded);
    return true;
}

}  // namespace vorn::analysis
