// The mean of each plane of every YV12 picture.
#ifndef VORN_SAMPLING_FRAMECOLORANALYZER_H
#define VORN_SAMPLING_FRAMECOLORANALYZER_H

#include "sampling/SampleAnalyzer.h"

namespace VornMultiZodivEruverter {

// Appends one FrameColor record per picture: the means of the Y plane
// (P = width x height bytes), then of the V and the U plane (P / 4 bytes
// each), on the scale 0..255. The sums are exact for any picture size.
class CFrameColorAnalyzer final : public CSampleAnalyzer {
public:
    explicit CFrameColorAnalyzer(IVornConfigurablePropertyBag* bag) : CSampleAnalyzer(bag), m_frameSize(0) {}

    // kEUnexpected without a video format or when width x height is below 1
    // or beyond 32 bits.
    HResult Begin() override;
    HResult End() override;
    // kEInvalidArg for a sample shorter than the three planes.
    HResult ProcessSample(const uint8_t* bytes, int32_t count, int64_t start, int64_t stop) override;

    int32_t FrameSize() const { return m_frameSize; }

private:
    int32_t m_frameSize;
};

}  // namespace VornMultiZodivEruverter

#endif
