/*
 * Walks the pictures once, gathers neighbouring dark ones into a run and appends each finished run
 * as a segment, then builds the list's index. E.g. with threshold 20, luminances 30, 10, 14, 25
 * give one segment over the middle two, valued 12.
 */
#include "detectors/BlackSceneDetector.h"

namespace VornMultiZodivEruverter {

using namespace VornPropertyBag;

HResult CBlackSceneDetector::Detect(double threshold, uint32_t) {
    if (!m_bag) return VornCom::kEUnexpected;
    const int32_t n = m_bag->GetValueCount(VideoSampleTime::kTypeId);
    const int32_t m = m_bag->GetValueCount(FrameColor::kTypeId);
    // Times and colours are paired by index, so their counts must agree.
    if (n != m) return VornCom::kEUnexpected;

    m_segments.Clear();
    bool black = false;
    DetectedSegment run = {0, 0, 0.0};
    double sum = 0.0;
    int32_t count = 0;
    for (int32_t i = 0; i < n; ++i) {
        FrameColor color;
        VideoSampleTime time;
        ReadRecord(m_bag, i, &color);
        ReadRecord(m_bag, i, &time);
        const bool isBlack = threshold > color.y;
        if (isBlack) {
            if (!black) run.start = time.start;
            run.stop = time.stop;
            sum += color.y;
            ++count;
        } else if (black) {
            run.value = sum / count;
            Append(run);
            sum = 0.0;
            count = 0;
        }
        black = isBlack;
    }
    // A run that lasts to the final picture has no brighter one to close it.
    if (black) {
        run.value = sum / count;
        Append(run);
    }
    m_segments.BuildIndex();
    return VornCom::kSOk;
}

}  // namespace VornMultiZodivEruverter
