// The cut and shot stage as a listener of the analysis pass: every picture
// of the pass feeds the reduced pictures; after the pass Decide finds the
// cuts and shots, with the component's scenes and black scenes as hints.
#ifndef VORN_ANALYSIS_SHOTS_SHOTSTAGE_H
#define VORN_ANALYSIS_SHOTS_SHOTSTAGE_H

#include "analysis/pass/PassListener.h"
#include "analysis/shots/ShotDecider.h"
#include "analysis/shots/ShotFeed.h"

namespace vorn::analysis {

class ShotStage final : public PassListener {
public:
    // std::invalid_argument when CheckShotOptions refuses the options.
    explicit ShotStage(const ShotOptions& options);

    // A picture the feed refuses (see ShotFeed::Add) is left out.
    void OnPicture(const Picture& picture) override { m_feed.Add(picture); }

    // hints may be null.
    ShotResult Decide(const ShotHints* hints) const;

private:
    ShotFeed m_feed;
    ShotDecider m_decider;
};

}  // namespace vorn::analysis

#endif
