// What the feed keeps of a recording for the decision: a few bytes of
// statistics a picture, the candidate cuts it found in its window, and a few
// key pictures of every stretch between them. An hour at 25 pictures a
// second keeps about 1 MB of statistics and times plus the key pictures.
#ifndef VORN_ANALYSIS_SHOTS_SHOTFEATURES_H
#define VORN_ANALYSIS_SHOTS_SHOTFEATURES_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "analysis/Records.h"
#include "analysis/shots/ShotRecords.h"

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

// Mean and spread of a picture's block luma, in 1/256 levels.
struct PictureStats {
    static constexpr double kUnit = 1.0 / 256;
    uint16_t meanY = 0;
    uint16_t spreadY = 0;
    double MeanY() const { return meanY * kUnit; }
    double SpreadY() const { return spreadY * kUnit; }
};
static_assert(sizeof(PictureStats) == 4, "four bytes a picture");

// A place where a new shot may start, found by the feed. Hard: strength is
// the change against the local activity (the decision compares it with
// cutActivityRatio, or hintedCutActivityRatio at a scene change of the
// component). Dissolve: strength is the confidence; the zone is the rise of
// the mixture. Pictures are counted from the first one fed.
struct CutCandidate {
    size_t frame = 0;
    CutKind kind = CutKind::Hard;
    double strength = 0.0;
    size_t zoneStart = 0;  // pictures the transition touches
    size_t zoneEnd = 0;
    // A dissolve found by the levels and spread of the pictures alone: a
    // hard cut in the pictures it read goes first. A dissolve found on the
    // pictures themselves has every picture of its window on the line
    // between its ends: no hard cut lies inside it.
    bool bySpread = false;
    size_t windowStart = 0;  // the pictures the dissolve's test read
    size_t windowEnd = 0;
};

// A key picture for the returning-shot comparison: luma on 16 x 9 (means of
// 2 x 2 blocks of the thumb, rounded) and both chroma planes.
struct KeyPicture {
    static constexpr int kBlocks = PictureThumb::kChromaWidth * PictureThumb::kChromaHeight;
    size_t frame = 0;
    // The camera moves here: a shift by whole cells of the picture before
    // explains most of the change from it.
    bool moving = false;
    std::array<uint8_t, kBlocks> y{};
    std::array<uint8_t, kBlocks> u{};
    std::array<uint8_t, kBlocks> v{};
};

struct ShotFeatures {
    std::vector<PictureStats> stats;  // one per picture, in order
    std::vector<Hns> starts;          // start of each picture, in order
    Hns lastStop = 0;                 // stop of the last picture
    double frameSeconds = 0.04;       // picture duration the feed worked with
    std::vector<CutCandidate> candidates;  // in no particular order
    std::vector<KeyPicture> keys;          // in time order
};

}  // namespace vorn::analysis

#endif
