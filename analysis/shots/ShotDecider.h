// Decides cuts and shots from what the feed kept of a recording: fades
// through dark pictures from the statistics of every picture, the feed's
// hard cuts and dissolves (with the component's scene changes and black
// scenes as hints), one cut per transition, and returning shots by the
// layout and colour of their key pictures.
#ifndef VORN_ANALYSIS_SHOTS_SHOTDECIDER_H
#define VORN_ANALYSIS_SHOTS_SHOTDECIDER_H

#include "analysis/shots/ShotFeatures.h"
#include "analysis/shots/ShotOptions.h"
#include "analysis/shots/ShotRecords.h"

namespace vorn::analysis {

class ShotDecider {
public:
    // Throws std::invalid_argument when CheckShotOptions refuses the options.
    explicit ShotDecider(const ShotOptions& options = ShotOptions{});

    // Cuts in time order and the shots from the first picture to the last
    // (none for no pictures). hints may be null. The feed's candidates are
    // taken as found with the feed's options.
    ShotResult Decide(const ShotFeatures& features, const ShotHints* hints = nullptr) const;

private:
    ShotOptions options_;
};

}  // namespace vorn::analysis

#endif
