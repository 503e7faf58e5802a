// The stages of the analysis layer over one pass: the beat and tempo stage,
// the cut and shot stage and the break stage. Their listeners join the pass;
// after it Decide runs the three decisions, each handed the component's
// lists of the same pass that it takes as evidence.
#ifndef VORN_ANALYSIS_STAGES_STAGESET_H
#define VORN_ANALYSIS_STAGES_STAGESET_H

#include <vector>

#include "analysis/AnalysisResult.h"
#include "analysis/beats/BeatStage.h"
#include "analysis/breaks/BreakStage.h"
#include "analysis/pass/PassListener.h"
#include "analysis/shots/ShotStage.h"
#include "analysis/stages/StageOptions.h"

namespace vorn::analysis {

// The component's lists of a result as each stage takes them.
beats::DetectorResult DetectorBeatsOf(const AnalysisResult& result);
ShotHints ShotHintsOf(const AnalysisResult& result);
breaks::ComponentSegments ComponentSegmentsOf(const AnalysisResult& result);
StageParameters StageParametersOf(const StageOptions& options);

class StageSet {
public:
    // std::invalid_argument naming the setting when options.Check() fails.
    explicit StageSet(const StageOptions& options);
    StageSet(const StageSet&) = delete;
    StageSet& operator=(const StageSet&) = delete;

    // For AnalysisPass::AddListener; they stay the set's.
    std::vector<PassListener*> Listeners();

    // After a complete pass: the decisions, on threads of their own, with the
    // component's lists of *result, into result->stages.
    void Decide(AnalysisResult* result) const;

private:
    StageParameters m_parameters;
    beats::BeatStage m_beats;
    ShotStage m_shots;
    breaks::BreakStage m_breaks;
};

}  // namespace vorn::analysis

#endif
