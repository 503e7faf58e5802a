// Reduces each decoded picture to its block means (PictureThumb) by
// sampling 16 points per block, cheap enough for the pass.
#ifndef VORN_ANALYSIS_SHOTS_SHOTFEED_H
#define VORN_ANALYSIS_SHOTS_SHOTFEED_H

#include <vector>

#include "analysis/Records.h"
#include "analysis/shots/ShotFeatures.h"

namespace vorn::analysis {

class ShotFeed {
public:
    // Returns false and keeps nothing of a picture that has a missing plane,
    // is smaller than 32 x 18, has a stride shorter than its width, stops
    // before it starts or starts before the previous picture.
    bool Add(const Picture& picture);

    const ShotFeatures& Features() const { return features_; }
    // Hands the features over; the feed starts empty again.
    ShotFeatures Take();

private:
    void Layout(int width, int height);

    ShotFeatures features_;
    int width_ = 0;
    int height_ = 0;
    // Sample positions: 4 per block and axis.
    std::vector<int> lumaColumns_, lumaRows_, chromaColumns_, chromaRows_;
};

}  // namespace vorn::analysis

#endif
