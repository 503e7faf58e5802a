// The beat and tempo stage as a listener of the analysis pass: the audio of
// the pass feeds the onset envelope; after the pass Decide tracks it, with
// the component's detector beats as extra evidence when given.
#ifndef VORN_ANALYSIS_BEATS_BEATSTAGE_H
#define VORN_ANALYSIS_BEATS_BEATSTAGE_H

#include "analysis/beats/OnsetFeed.h"
#include "analysis/beats/TempoTracker.h"
#include "analysis/pass/PassListener.h"

namespace vorn::analysis::beats {

class BeatStage final : public PassListener {
public:
    // std::invalid_argument when options.Check() finds a fault.
    explicit BeatStage(const BeatOptions& options);

    void OnAudio(const AudioBlock& block) override { m_feed.Add(block); }

    // The tempo and beats of the audio fed so far; detector may be null.
    BeatResult Decide(const DetectorResult* detector) const;

private:
    OnsetFeed m_feed;
    TempoTracker m_tracker;
};

}  // namespace vorn::analysis::beats

#endif
