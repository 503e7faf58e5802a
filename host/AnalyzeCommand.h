// vorn analyze: every list of the component from one decoding pass.
#ifndef VORN_HOST_ANALYZECOMMAND_H
#define VORN_HOST_ANALYZECOMMAND_H

#include <string>

#include "analysis/AnalysisResult.h"
#include "analysis/stages/StageOptions.h"
#include "host/Commands.h"

namespace VornHost {

// The stages' settings the options ask for, the rest at their defaults.
vorn::analysis::StageOptions StageOptionsOf(const Options& options);

// Runs the pass (or loads its states) with the options' parameters and
// leaves the lists in *result: an exit status, its line printed on err.
int RunAnalysis(const Options& options, const Channels& channels, vorn::analysis::AnalysisResult* result);

// The results in `format` to `output` (empty: channels.out) and, when
// `plot` is not empty, the timeline to `plot` (its shots linked to the
// thumbnails in the folder `thumbnails` when not empty): an exit status.
int WriteAnalysis(const vorn::analysis::AnalysisResult& result, const std::string& format, const std::string& output,
                  const std::string& plot, const Channels& channels, const std::string& thumbnails = {});

// RunAnalysis, then the shots' thumbnails into options.thumbnails, the
// results in the options' format (or the cut list) to `output` (empty:
// channels.out) and the timeline to options.plot. Files are written whole or
// not at all: into a temporary file beside, renamed when complete.
int RunAnalyze(const Options& options, const Channels& channels, const std::string& output);

}  // namespace VornHost

#endif
