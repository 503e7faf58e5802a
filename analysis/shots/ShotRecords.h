// Plain records of the cut and shot stage: what it returns and the optional
// results of the component it can take as hints.
#ifndef VORN_ANALYSIS_SHOTS_SHOTRECORDS_H
#define VORN_ANALYSIS_SHOTS_SHOTRECORDS_H

#include <vector>

#include "analysis/Records.h"

namespace vorn::analysis {

enum class CutKind { Hard, Fade, Dissolve };

// "hard", "fade" or "dissolve".
const char* CutKindName(CutKind kind);

// The first picture of a new shot. A fade is a transition through dark
// pictures (fade-out, fade-in or both, one cut however long the dark run);
// a dissolve mixes the two shots; its time is the middle of the mixture.
struct Cut {
    Hns time = 0;
    CutKind kind = CutKind::Hard;
    double confidence = 0.0;  // 0.5 at the detection threshold, 1 at twice it
};

// A shot from its first picture to the next shot's first picture (the last
// one to the last picture's stop). Equal ids: the same camera set-up returns.
struct Shot {
    Hns start = 0;
    Hns end = 0;
    int id = 0;
};

struct ShotResult {
    std::vector<Cut> cuts;
    std::vector<Shot> shots;
};

// Results of the component, when the pass has them: scene changes (the
// scene list's boundaries) and the black scene list. Both only help; the
// stage works without them.
struct ShotHints {
    std::vector<Hns> sceneChanges;
    std::vector<Span> blackScenes;
};

}  // namespace vorn::analysis

#endif
