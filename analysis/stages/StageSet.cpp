/*
 * Turns the component's lists into the evidence each stage takes and runs the three stages over
 * one pass. The options are checked before a stage is built from them; during the pass the stages
 * fill through the shared listener, and Decide then writes their results into the same
 * AnalysisResult its evidence came from.
 */
#include "analysis/stages/StageSet.h"

#include <stdexcept>
#include <thread>

namespace vorn::analysis {

namespace {

// The content detector's rating of a commercial (0.25) lies below a clip's.
constexpr double kClipRating = 0.5;

// Passes its argument through, so that the check can sit inside a member initializer.
const StageOptions& Checked(const StageOptions& options) {
    const std::string fault = options.Check();
    if (!fault.empty()) throw std::invalid_argument(fault);
    return options;
}

}  // namespace

std::string StageOptions::Check() const {
    // The list is built whole before the loop starts, so all four checks run; the first fault in
    // this order is the one reported.
    for (const std::string& fault : {beats.Check(), CheckShotOptions(shots), evidence.Check(), breaks.Check()}) {
        if (!fault.empty()) return fault;
    }
    return {};
}

beats::DetectorResult DetectorBeatsOf(const AnalysisResult& result) {
    beats::DetectorResult detector;
    for (const Beat& b : result.beats) detector.beats.push_back({b.time, b.strength});
    for (const TempoSegment& s : result.tempoSegments) detector.tempo.push_back({s.start, s.end, s.bpm});
    return detector;
}

ShotHints ShotHintsOf(const AnalysisResult& result) {
    ShotHints hints;
    // Starts at 1 because the first scene's start changes from nothing: three scenes give two
    // changes, one or none gives an empty list.
    for (size_t i = 1; i < result.scenes.size(); ++i) hints.sceneChanges.push_back(result.scenes[i].start);
    for (const BlackScene& s : result.blackScenes) hints.blackScenes.push_back({s.start, s.end});
    return hints;
}

breaks::ComponentSegments ComponentSegmentsOf(const AnalysisResult& result) {
    breaks::ComponentSegments component;
    for (const RatedSpan& s : result.segments) component.finder.push_back({{s.start, s.end}, s.rating});
    for (const RatedSpan& s : result.contentSegments) {
        // True marks a commercial: a rating of 0.25 gives true, 0.5 itself gives false.
        component.detector.push_back({{s.start, s.end}, s.rating < kClipRating});
    }
    return component;
}

StageParameters StageParametersOf(const StageOptions& options) {
    return {options.beats.tempoMinBpm, options.beats.tempoMaxBpm, options.breaks.minSpot, options.breaks.maxSpot,
            options.breaks.minBreak};
}

// Members are built in the order the class declares them: m_parameters first, so Checked throws
// before any stage exists, and m_fan last, since it keeps the addresses of the three stages.
StageSet::StageSet(const StageOptions& options)
    : m_parameters(StageParametersOf(Checked(options))),
      m_beats(options.beats),
      m_shots(options.shots),
      m_breaks(options.evidence, options.breaks),
      m_fan({&m_beats, &m_shots, &m_breaks}) {}

std::vector<PassListener*> StageSet::Listeners() { return {&m_fan}; }

void StageSet::Decide(AnalysisResult* result) const {
    StageResults stages;
    stages.present = true;
    stages.parameters = m_parameters;
    const beats::DetectorResult detector = DetectorBeatsOf(*result);
    const ShotHints hints = ShotHintsOf(*result);
    const breaks::ComponentSegments component = ComponentSegmentsOf(*result);
    // Each decision writes its own member of stages and shares no evidence with the others, so no
    // lock is taken here; the break decision runs on the calling thread.
    std::thread beatThread([&] { stages.beats = m_beats.Decide(&detector); });
    std::thread shotThread([&] { stages.shots = m_shots.Decide(&hints); });
    stages.breaks = m_breaks.Decide(component);
    // Both joins come before the move and before the locals the threads hold by reference go out
    // of scope.
    beatThread.join();
    shotThread.join();
    result->stages = std::move(stages);
}

}  // namespace vorn::analysis
