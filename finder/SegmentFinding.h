// Content segments from scored raw records.
#ifndef VORN_FINDER_SEGMENTFINDING_H
#define VORN_FINDER_SEGMENTFINDING_H

#include "VornError.h"

namespace VornMultiZodivEruverter {

class CVornList;

// Cuts at records scored at or below `threshold` more than 1 s after the
// previous cut and rates each segment by its duration (the audio-video
// framework rates long segments 1.0 however long). mode > 0 smooths the
// ratings, mode >= 2 also merges equal neighbours. Appends ContentSegment
// records to `output`.
IZulError* FindAudioSegments(CVornList* raw, CVornList* output, int32_t mode, double threshold, int32_t framework);

// Cuts where a picture's continuity error exceeds `threshold`; mode > 0 gives
// each segment a scene group number, reusing the group whose last segment
// the new one continues. The stretch after the last cut gives no segment.
IZulError* FindVideoSegments(CVornList* raw, CVornList* output, int32_t mode, double threshold);

}  // namespace VornMultiZodivEruverter

#endif
