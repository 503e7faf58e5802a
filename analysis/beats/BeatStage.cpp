/*
 * Gives feed and tracker the same options, then tracks the features gathered when Decide is
 * called.
 */
#include "analysis/beats/BeatStage.h"

namespace vorn::analysis::beats {

BeatStage::BeatStage(const BeatOptions& options) : m_feed(options), m_tracker(options) {}

BeatResult BeatStage::Decide(const DetectorResult* detector) const { return m_tracker.Track(m_feed.Features(), detector); }

}  // namespace vorn::analysis::beats
