// Decides cuts and shots from the reduced pictures of a recording: hard cuts
// against the local activity (camera motion shifted out, flashes that
// revert dropped), fades through dark pictures, dissolves as linear mixtures
// of the shots on either side, and returning shots by the layout and colour
// of their key pictures.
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
    // (none for no pictures). hints may be null.
    ShotResult Decide(const ShotFeatures& features, const ShotHints* hints = nullptr) const;

private:
    ShotOptions options_;
};

}  // namespace vorn::analysis

#endif
