// One small JPEG picture per shot of a pass: the picture at the shot's
// middle, decoded again through the conversion library (one seek per shot),
// downscaled and encoded with FFmpeg's JPEG encoder.
#ifndef VORN_HOST_SHOTTHUMBNAILS_H
#define VORN_HOST_SHOTTHUMBNAILS_H

#include <string>

#include "analysis/AnalysisResult.h"
#include "host/Libraries.h"

namespace VornHost {

// Width of a thumbnail in pixels; the height keeps the picture's aspect.
constexpr int kThumbnailWidth = 160;

// Writes dir/shot-NNNN.jpg for every shot of result (the folder made if
// missing). false and a line in *message when the recording cannot be
// opened or a picture cannot be decoded, encoded or written.
bool WriteShotThumbnails(const Libraries& libraries, const vorn::analysis::AnalysisResult& result,
                         const std::string& dir, std::string* message);

}  // namespace VornHost

#endif
