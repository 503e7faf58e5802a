/*
 * Joins feed and decider under one set of options; Decide leaves the feed filled, so it can be
 * repeated.
 */
#include "analysis/shots/ShotStage.h"

namespace vorn::analysis {

ShotStage::ShotStage(const ShotOptions& options) : m_feed(options), m_decider(options) {}

ShotResult ShotStage::Decide(const ShotHints* hints) const { return m_decider.Decide(m_feed.Features(), hints); }

}  // namespace vorn::analysis
