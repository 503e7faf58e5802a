// The stages of the analysis layer over one pass: the beat and tempo stage,
// the cut and shot stage and the break stage. Their listeners join the pass;
// after it Decide runs the three decisions, each handed the component's
// lists of the same pass that it takes as evidence.
#ifndef VORN_ANALYSIS_STAGES_STAGESET_H
#define VORN_ANALYSIS_STAGES_STAGESET_H

#include <utility>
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

    // For AnalysisPass::AddListener; they stay the set's. The stages share
    // one listener (one thread of the pass, one queue less to wake for each
    // sample): their feeds are cheap beside the decoding.
    std::vector<PassListener*> Listeners();

    // After a complete pass: the decisions, on threads of their own, with the
    // component's lists of *result, into result->stages.
    void Decide(AnalysisResult* result) const;

private:
    // Hands every call to each stage in turn.
    class Fan final : public PassListener {
    public:
        explicit Fan(std::vector<PassListener*> stages) : m_stages(std::move(stages)) {}
        void OnAudio(const AudioBlock& block) override {
            for (PassListener* stage : m_stages) stage->OnAudio(block);
        }
        void OnPicture(const Picture& picture) override {
            for (PassListener* stage : m_stages) stage->OnPicture(picture);
        }
        void OnEnd() override {
            for (PassListener* stage : m_stages) stage->OnEnd();
        }

    private:
        std::vector<PassListener*> m_stages;
    };

    StageParameters m_parameters;
    beats::BeatStage m_beats;
    ShotStage m_shots;
    breaks::BreakStage m_breaks;
    Fan m_fan;
};

}  // namespace vorn::analysis

#endif
