// Runs of consecutive pictures whose mean luminance lies below a threshold.
#ifndef VORN_DETECTORS_BLACKSCENEDETECTOR_H
#define VORN_DETECTORS_BLACKSCENEDETECTOR_H

#include "detectors/SegmentDetector.h"

namespace VornMultiZodivEruverter {

// Segments: from the start of a run's first picture to the stop of its last,
// valued by the mean of the run's Y means. Default threshold 20.0.
class CBlackSceneDetector final : public CSegmentDetector<IBlackSceneDetector> {
public:
    explicit CBlackSceneDetector(IVornPropertyBag* bag) : CSegmentDetector(bag, 20.0) {}

    // The flags are not used. kEUnexpected without a bag, or when the counts
    // of VideoSampleTime and FrameColor records differ (the list is kept).
    HResult Detect(double threshold, uint32_t flags) override;
};

}  // namespace VornMultiZodivEruverter

#endif
