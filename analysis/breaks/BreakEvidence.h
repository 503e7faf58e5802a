// The compact records the evidence collector reduces a recording to, and the
// judgement reads: runs of black pictures, runs of quiet audio and one row of
// features per second of the recording.
#ifndef VORN_ANALYSIS_BREAKS_BREAKEVIDENCE_H
#define VORN_ANALYSIS_BREAKS_BREAKEVIDENCE_H

#include <array>
#include <bitset>
#include <cstdint>
#include <vector>

#include "analysis/Records.h"

namespace vorn::analysis::breaks {

// The station-logo probe: a grid of points in each of the four corner
// regions of the picture (top left, top right, bottom left, bottom right).
constexpr int kLogoColumns = 24;
constexpr int kLogoRows = 16;
constexpr int kLogoCorners = 4;
constexpr int kLogoPoints = kLogoColumns * kLogoRows * kLogoCorners;

// Loudness given to a second without any sound energy.
constexpr float kSilenceFloorDb = -120.0f;

// Features of second i of the recording, [i s, (i + 1) s).
struct SecondFeatures {
    int pictures = 0;       // pictures that were not black
    int blackPictures = 0;
    int cuts = 0;           // abrupt changes between two pictures that were not black
    // Dark bars at the borders, in pixels of the picture; the narrowest seen in
    // the second's pictures that were not black, -1 without such a picture.
    int barTop = -1;
    int barBottom = -1;
    int barLeft = -1;
    int barRight = -1;
    // Logo grid points with an edge in most of the second's pictures.
    std::bitset<kLogoPoints> stableEdges;
    bool hasAudio = false;
    float loudnessDb = kSilenceFloorDb;  // mean power of all channels, dB full scale
};

struct BreakEvidence {
    int width = 0;  // of the pictures, 0 without pictures
    int height = 0;
    Hns duration = 0;  // end of the last picture or audio sample
    std::vector<Span> blackRuns;
    std::vector<Span> quietRuns;
    std::vector<SecondFeatures> seconds;
    // Position of every logo grid point in pixels (index as in stableEdges).
    std::array<int16_t, kLogoPoints> logoX{};
    std::array<int16_t, kLogoPoints> logoY{};
};

}  // namespace vorn::analysis::breaks

#endif
