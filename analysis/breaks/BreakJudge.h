// Decides advertising breaks, their spots and the programme parts from the
// evidence of one recording (and the component's ratings when there are
// any). Rules, in order:
//  1. Separators: black runs and quiet runs, alone or together (runs close
//     to each other make one separator); the recording is cut into stretches
//     at the middle of each separator.
//  2. The programme's reference: the stretches longer than maxSpot (without
//     them, the stretches showing a corner mark that stays through much of
//     the recording, else the whole recording) give its logo mask, picture
//     frame, loudness and cut rate.
//  3. Every stretch gets a score, the sum of weighted evidence for
//     advertising: logo absent, another frame, louder, more cuts, spot
//     length, the component's ratings; against it: logo present, the
//     programme's letterbox, longer than maxSpot.
//  4. Stretches are labelled advertising or programme along the recording
//     so that the summed score is best, each switch costing switchCost; the
//     reference is then taken from the programme found and the labelling
//     repeated until it settles.
//  5. A run of advertising stretches is a break if it lasts minBreak (at the
//     recording's start or end: minSpot); its stretches are the spots, those
//     shorter than minSpot joined to the neighbour behind the weaker
//     separator. The rest is programme.
#ifndef VORN_ANALYSIS_BREAKS_BREAKJUDGE_H
#define VORN_ANALYSIS_BREAKS_BREAKJUDGE_H

#include "analysis/breaks/BreakEvidence.h"
#include "analysis/breaks/BreakOptions.h"
#include "analysis/breaks/BreakResult.h"
#include "analysis/breaks/ComponentSegments.h"

namespace vorn::analysis::breaks {

class BreakJudge {
public:
    // Throws std::invalid_argument when options.Check() fails.
    explicit BreakJudge(const BreakOptions& options = {});

    // An empty recording gives empty lists; without breaks the programme is
    // one part over the whole recording.
    BreakResult Judge(const BreakEvidence& evidence, const ComponentSegments& component = {}) const;

private:
    BreakOptions options_;
};

}  // namespace vorn::analysis::breaks

#endif
