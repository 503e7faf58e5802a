// A host of the installed analysis library: its headers under
// include/vorn/analysis, its static library through Vorn::analysis. Loading
// states from a folder that does not exist must fail with a message.
#include <cstdio>

#include "VornComponent.h"
#include "analysis/pass/AnalysisPass.h"

int main() {
    vorn::analysis::PassServices services;
    services.createObject = &CreateObject;
    vorn::analysis::AnalysisPass pass(services, vorn::analysis::PassOptions{});
    vorn::analysis::AnalysisResult result;
    const vorn::analysis::PassOutcome outcome = pass.LoadState("no-such-folder", &result);
    if (outcome.ok() || outcome.message.empty()) return 1;
    std::printf("analysis library: %s\n", outcome.message.c_str());
    return 0;
}
