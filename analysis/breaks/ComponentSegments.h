// The component's own judgements, given to the break judgement as plain
// records when the pass has them; every list may be empty.
#ifndef VORN_ANALYSIS_BREAKS_COMPONENTSEGMENTS_H
#define VORN_ANALYSIS_BREAKS_COMPONENTSEGMENTS_H

#include <vector>

#include "analysis/Records.h"

namespace vorn::analysis::breaks {

// A content finder segment with its rating: 1.0 programme, 0.5 clip,
// 0.25 advertising.
struct FinderSegment {
    Span span;
    double rating = 1.0;
};

// A content detector segment and whether it rated it commercial.
struct DetectorSegment {
    Span span;
    bool commercial = false;
};

struct ComponentSegments {
    std::vector<FinderSegment> finder;
    std::vector<DetectorSegment> detector;
};

}  // namespace vorn::analysis::breaks

#endif
