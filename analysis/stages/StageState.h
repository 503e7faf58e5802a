// The stages' lists in a state folder (stages.json), exact: times in 100 ns,
// values as computed, with the settings they were made with. Loading them
// gives the same lists without the pictures and the audio they came from.
#ifndef VORN_ANALYSIS_STAGES_STAGESTATE_H
#define VORN_ANALYSIS_STAGES_STAGESTATE_H

#include <string>

#include "analysis/AnalysisResult.h"

namespace vorn::analysis {

constexpr const char* kStageStateFile = "stages.json";

// false when the file cannot be written.
bool SaveStageState(const std::string& path, const StageResults& stages);
// false, *stages unchanged, when the file is missing or not such a state.
bool LoadStageState(const std::string& path, StageResults* stages);

}  // namespace vorn::analysis

#endif
