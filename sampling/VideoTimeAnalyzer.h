// The start and stop time of every video sample.
#ifndef VORN_SAMPLING_VIDEOTIMEANALYZER_H
#define VORN_SAMPLING_VIDEOTIMEANALYZER_H

#include "sampling/SampleAnalyzer.h"

namespace VornMultiZodivEruverter {

// Appends one VideoSampleTime record per sample, whatever its size.
class CVideoTimeAnalyzer final : public CSampleAnalyzer {
public:
    explicit CVideoTimeAnalyzer(IVornConfigurablePropertyBag* bag) : CSampleAnalyzer(bag) {}

    HResult Begin() override;
    HResult End() override;
    HResult ProcessSample(const uint8_t* bytes, int32_t count, int64_t start, int64_t stop) override;
};

}  // namespace VornMultiZodivEruverter

#endif
