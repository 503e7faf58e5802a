// What the break judgement returns: advertising breaks, the spots inside
// them, and the programme parts between them, each in time order.
#ifndef VORN_ANALYSIS_BREAKS_BREAKRESULT_H
#define VORN_ANALYSIS_BREAKS_BREAKRESULT_H

#include <vector>

#include "analysis/Records.h"

namespace vorn::analysis::breaks {

struct Judged {
    Span span;
    double confidence = 0.0;  // 0.5 undecided, 1 certain
};

struct BreakResult {
    std::vector<Judged> breaks;
    std::vector<Judged> spots;
    std::vector<Judged> programme;
};

}  // namespace vorn::analysis::breaks

#endif
