// Content segments: the audio cut at its quiet pauses, short pieces
// dissolved into their neighbours, long pieces joined across cuts where the
// picture keeps its logo and picture area, and the pieces rated by length.
#ifndef VORN_DETECTORS_CONTENTDETECTOR_H
#define VORN_DETECTORS_CONTENTDETECTOR_H

#include <vector>

#include "detectors/SegmentDetector.h"

namespace VornMultiZodivEruverter {

// One piece of audio while the detector works.
struct AudioSegment {
    int64_t start;    // 100-ns units
    int64_t end;      // 100-ns units
    int64_t minTime;  // time of the quietest record
    double startLevel;
    double minLevel;
    double rating;
    bool used;
};

// Default sensitivity 0.5. Every stage writes trace lines.
class CContentDetector final : public CSegmentDetector<IContentDetector> {
public:
    explicit CContentDetector(IVornPropertyBag* bag) : CSegmentDetector(bag, 0.5) {}

    // kEUnexpected without a bag (the list is kept), with fewer than two
    // MinAudioLevel records or without an AudioSeparator (the list is left
    // empty); kEOutOfMemory when the working lists cannot grow (the list is
    // left empty).
    HResult Detect(double sensitivity, uint32_t flags) override;

private:
    // Stage 1: alternating loud and quiet pieces at the pause threshold.
    void SegmentAtPauses(double threshold, std::vector<AudioSegment>& pieces);
    // Stage 2: pieces of one second or less split at their quietest record.
    static void RemoveShortPieces(const std::vector<AudioSegment>& pieces, std::vector<AudioSegment>& result);
    // Stage 3.
    void JoinContinuous(std::vector<AudioSegment>& pieces, uint32_t flags);
    // Multiplies the continuity values of the records of type T around `time`
    // (+- 5 s); true when the product exceeds 0.5.
    template <class T>
    bool IsContinuousAt(int64_t time, uint32_t flags, const AudioSegment* traced);
    // The result list: the one piece when there is no pause, else the
    // segments that are not empty, valued by rating or starting level.
    void PublishSinglePiece(const std::vector<AudioSegment>& pieces);
    void Publish(const std::vector<AudioSegment>& segments, bool rated);
};

}  // namespace VornMultiZodivEruverter

#endif
