// What the feed keeps of each picture: a reduced copy, small enough for a
// long recording (864 bytes a picture, 13 MB for ten minutes at 25 pictures
// a second) and enough for every decision of the stage.
#ifndef VORN_ANALYSIS_SHOTS_SHOTFEATURES_H
#define VORN_ANALYSIS_SHOTS_SHOTFEATURES_H

#include <array>
#include <cstdint>
#include <vector>

#include "analysis/Records.h"

namespace vorn::analysis {

// Block means of one picture: luma on a 32 x 18 grid, each chroma plane on
// 16 x 9, whatever the picture's size (levels 0..255 as decoded).
struct PictureThumb {
    static constexpr int kLumaWidth = 32;
    static constexpr int kLumaHeight = 18;
    static constexpr int kChromaWidth = 16;
    static constexpr int kChromaHeight = 9;
    std::array<uint8_t, kLumaWidth * kLumaHeight> y{};
    std::array<uint8_t, kChromaWidth * kChromaHeight> u{};
    std::array<uint8_t, kChromaWidth * kChromaHeight> v{};
};

struct ShotFeatures {
    std::vector<PictureThumb> thumbs;
    std::vector<Hns> starts;  // start of each picture, in order
    Hns lastStop = 0;         // stop of the last picture
};

}  // namespace vorn::analysis

#endif
