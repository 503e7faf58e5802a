// The break stage as a listener of the analysis pass: pictures and audio
// feed the evidence collector, OnEnd closes its records; after the pass
// Decide judges them with the component's segments.
#ifndef VORN_ANALYSIS_BREAKS_BREAKSTAGE_H
#define VORN_ANALYSIS_BREAKS_BREAKSTAGE_H

#include "analysis/breaks/BreakJudge.h"
#include "analysis/breaks/EvidenceCollector.h"
#include "analysis/pass/PassListener.h"

namespace vorn::analysis::breaks {

class BreakStage final : public PassListener {
public:
    // std::invalid_argument when either options' Check() fails.
    BreakStage(const EvidenceOptions& evidence, const BreakOptions& judgement);

    // Samples the collector refuses (see EvidenceCollector::Add) are left out.
    void OnAudio(const AudioBlock& block) override;
    void OnPicture(const Picture& picture) override;
    void OnEnd() override { m_evidence = m_collector.Finish(); }

    // The breaks of the evidence closed by OnEnd (none before it).
    BreakResult Decide(const ComponentSegments& component) const;

private:
    EvidenceCollector m_collector;
    BreakJudge m_judge;
    BreakEvidence m_evidence;
};

}  // namespace vorn::analysis::breaks

#endif
