// Scenes cut where the luminance course changes, each with an identifier
// that a returning scene shares with its earlier appearance.
#ifndef VORN_DETECTORS_SCENESEGMENTDETECTOR_H
#define VORN_DETECTORS_SCENESEGMENTDETECTOR_H

#include "detectors/SegmentDetector.h"

namespace VornMultiZodivEruverter {

// A cut falls where the frame continuity rises above the sensitivity, and
// where it falls back after a change of more than three pictures. The first
// picture of a new scene is compared with the last picture of each
// remembered scene (Scene History Length of them, at most one per picture);
// the nearest within the sensitivity lends its identifier, otherwise the
// scene gets a new one. Segment values are the identifiers. With
// kSceneCombineSegments every run of returning scenes becomes one segment,
// valued by its first scene's identifier. Default sensitivity 2.0.
class CSceneDetector final : public CSegmentDetector<ISceneDetector> {
public:
    explicit CSceneDetector(IVornPropertyBag* bag) : CSegmentDetector(bag, 2.0) {}

    // kEUnexpected without a bag, or when the counts of VideoSampleTime and
    // FrameContinuity records differ (trace "*** unexpected %d / %d \n"; the
    // list is kept); kEOutOfMemory when the history or the working list
    // cannot be allocated (the list is kept).
    HResult Detect(double sensitivity, uint32_t flags) override;

    // The history length used for `n` pictures and a Scene History Length
    // record value `recorded` (or none): the record's value when positive,
    // otherwise 1, and never more than max(n, 1).
    static int32_t HistoryLength(bool haveRecord, int32_t recorded, int32_t n);
};

}  // namespace VornMultiZodivEruverter

#endif
