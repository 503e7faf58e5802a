// The decision of the beat and tempo stage: from the feed's onset envelope
// (and, if given, the component's detector beats) a tempo curve over windows,
// with a state "no steady beat" for speech, silence and noise; then beats
// that follow the curve, and tempo segments fitted to the beats.
#ifndef VORN_ANALYSIS_BEATS_TEMPOTRACKER_H
#define VORN_ANALYSIS_BEATS_TEMPOTRACKER_H

#include "analysis/beats/BeatOptions.h"
#include "analysis/beats/BeatRecords.h"
#include "analysis/beats/OnsetFeed.h"

namespace vorn::analysis::beats {

class TempoTracker {
public:
    // std::invalid_argument when options.Check() finds a fault. The tempo
    // windows are scored on up to `threads` threads (0: one a processor, at
    // most four); the results do not depend on how many.
    explicit TempoTracker(const BeatOptions& options, unsigned threads = 0);

    // Tempo segments and beats in time order; both empty when no passage has
    // a steady beat or the features are shorter than one tempo step.
    // detector may be null.
    BeatResult Track(const OnsetFeatures& features, const DetectorResult* detector = nullptr) const;

private:
    BeatOptions m_options;
    unsigned m_threads = 0;
};

}  // namespace vorn::analysis::beats

#endif
