// Plain records that the beat and tempo stage takes and returns.
#ifndef VORN_ANALYSIS_BEATS_BEATRECORDS_H
#define VORN_ANALYSIS_BEATS_BEATRECORDS_H

#include <vector>

#include "analysis/Records.h"

namespace vorn::analysis::beats {

// The component's beat detector results for the same audio, as it reports
// them (optional evidence). The tracker weighs the beats as added onsets; the
// tempo segments ride along for callers that report them unchanged.
struct DetectorBeat {
    Hns time = 0;
    double strength = 0.0;
};
struct DetectorTempo {
    Hns start = 0;
    Hns end = 0;
    double bpm = 0.0;
};
struct DetectorResult {
    std::vector<DetectorBeat> beats;
    std::vector<DetectorTempo> tempo;
};

// A stretch of steady or steadily changing tempo: the tempo goes linearly
// from bpmStart at start to bpmEnd at end. confidence 0..1.
struct TempoSegment {
    Hns start = 0;
    Hns end = 0;
    double bpmStart = 0.0;
    double bpmEnd = 0.0;
    double confidence = 0.0;
};

// strength: the onset at the beat relative to the passage's typical beat
// onset (1: typical); confidence 0..1.
struct BeatEvent {
    Hns time = 0;
    double strength = 0.0;
    double confidence = 0.0;
};

struct BeatResult {
    std::vector<TempoSegment> tempo;
    std::vector<BeatEvent> beats;
};

}  // namespace vorn::analysis::beats

#endif
