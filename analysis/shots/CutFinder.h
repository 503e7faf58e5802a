// Finds the places where a new shot may start, over a window of reduced
// pictures: hard cuts against the local activity (camera motion shifted
// out, flashes that revert dropped) and dissolves as linear mixtures of the
// shots on either side. The fades and the choice among the candidates are
// the decision's (ShotDecider), which sees the whole recording.
#ifndef VORN_ANALYSIS_SHOTS_CUTFINDER_H
#define VORN_ANALYSIS_SHOTS_CUTFINDER_H

#include <cstddef>
#include <vector>

#include "analysis/shots/ShotFeatures.h"
#include "analysis/shots/ShotOptions.h"

namespace vorn::analysis {

class CutFinder {
public:
    // options must pass CheckShotOptions; frameSeconds > 0.
    CutFinder(const ShotOptions& options, double frameSeconds);

    // Pictures on either side of a tested picture that the tests read: a
    // picture at least Reach() from both ends of the window gets the same
    // answer as in the whole recording.
    size_t Reach() const { return reach_; }
    // Longest transition in pictures (a dissolve's zone or a fade's ramp).
    size_t MaxGradual() const { return spans_.maxGradual; }

    // The settings' durations in pictures of the recording.
    struct Spans {
        long activity = 0;      // pictures on either side a hard cut is weighed against
        long flash = 0;         // longest flash
        long minRise = 0;       // shortest rise of a dissolve
        long stillSide = 0;     // shortest still side of a pattern test
        long partStillSide = 0; // the same where the still side moves in part
        size_t maxGradual = 0;  // longest transition
    };

    // Appends the candidates tested at the pictures [from, to) of thumbs,
    // thumbs[0] being picture base of the recording. Either end of thumbs
    // that is not an end of the recording must lie at least Reach() away.
    void Find(const std::vector<PictureThumb>& thumbs, size_t base, size_t from, size_t to,
              std::vector<CutCandidate>& out) const;

    static PictureStats StatsOf(const PictureThumb& thumb);
    // before: the picture before it, if there is one.
    static KeyPicture KeyOf(const PictureThumb& thumb, size_t frame, const PictureThumb* before);
    // A picture dark enough to be part of a fade.
    static bool IsDark(const PictureStats& stats, const ShotOptions& options);

private:
    long Frames(double seconds) const;

    ShotOptions o_;
    double frameSeconds_;
    std::vector<long> scales_;  // half widths of the dissolve windows
    size_t reach_ = 0;
    Spans spans_;
};

}  // namespace vorn::analysis

#endif
