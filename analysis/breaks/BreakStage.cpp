/*
 * Passes the samples on to the collector and, once its evidence is closed, hands that evidence to
 * the judge.
 */
#include "analysis/breaks/BreakStage.h"

#include <stdexcept>

namespace vorn::analysis::breaks {

BreakStage::BreakStage(const EvidenceOptions& evidence, const BreakOptions& judgement)
    : m_collector(evidence), m_judge(judgement) {}

void BreakStage::OnAudio(const AudioBlock& block) {
    // A refused block must not end the whole pass, so the exception stops here.
    try {
        m_collector.Add(block);
    } catch (const std::invalid_argument&) {
    }
}

void BreakStage::OnPicture(const Picture& picture) {
    try {
        m_collector.Add(picture);
    } catch (const std::invalid_argument&) {
    }
}

BreakResult BreakStage::Decide(const ComponentSegments& component) const { return m_judge.Judge(m_evidence, component); }

}  // namespace vorn::analysis::breaks
