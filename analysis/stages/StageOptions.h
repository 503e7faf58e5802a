// The settings of every stage of the analysis layer, each with the defaults
// of its own options struct.
#ifndef VORN_ANALYSIS_STAGES_STAGEOPTIONS_H
#define VORN_ANALYSIS_STAGES_STAGEOPTIONS_H

#include <string>

#include "analysis/beats/BeatOptions.h"
#include "analysis/breaks/BreakOptions.h"
#include "analysis/breaks/EvidenceOptions.h"
#include "analysis/shots/ShotOptions.h"

namespace vorn::analysis {

struct StageOptions {
    beats::BeatOptions beats;
    ShotOptions shots;
    breaks::EvidenceOptions evidence;
    breaks::BreakOptions breaks;

    // Empty when every stage takes its settings, else the first fault found.
    std::string Check() const;
};

}  // namespace vorn::analysis

#endif
