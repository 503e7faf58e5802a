// Settings of the evidence collector. Luma values are on the 8-bit video
// scale (black 16, white 235).
#ifndef VORN_ANALYSIS_BREAKS_EVIDENCEOPTIONS_H
#define VORN_ANALYSIS_BREAKS_EVIDENCEOPTIONS_H

#include <string>

namespace vorn::analysis::breaks {

struct EvidenceOptions {
    // Black picture: mean luma at most blackMeanLuma and at most
    // blackBrightShare of the samples brighter than blackPixelLuma (room for a
    // station logo that stays on black).
    double blackMeanLuma = 28.0;
    int blackPixelLuma = 48;
    double blackBrightShare = 0.03;
    // A border row or column belongs to a bar when at most barBrightShare of
    // its samples are brighter than barLuma.
    int barLuma = 32;
    double barBrightShare = 0.2;
    // Corner regions probed for the station logo, as shares of the picture's
    // width and height; an edge is a luma step of at least logoEdgeLuma, and
    // stable in a second when present in logoStableShare of its pictures.
    double cornerWidthShare = 0.22;
    double cornerHeightShare = 0.22;
    int logoEdgeLuma = 20;
    double logoStableShare = 0.7;
    // A cut: mean absolute luma change of the reduced picture of at least this.
    double cutChangeLuma = 20.0;
    // Audio: windows of this length; quiet when below quietDb (dB full scale).
    double audioWindowSeconds = 0.02;
    double quietDb = -50.0;

    // Empty when usable, otherwise what is wrong.
    std::string Check() const;
};

}  // namespace vorn::analysis::breaks

#endif
