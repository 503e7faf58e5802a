// The level of every delivered audio buffer, measured on its first channel.
#ifndef VORN_SAMPLING_AUDIODATAANALYZER_H
#define VORN_SAMPLING_AUDIODATAANALYZER_H

#include "sampling/SampleAnalyzer.h"

namespace VornMultiZodivEruverter {

// Appends one AudioData record per buffer: the buffer's start time and
// sqrt(sum of the first channel's squared values) / (number of 16-bit values
// of all channels); 0.0 for a buffer without a whole value.
class CAudioDataAnalyzer final : public CSampleAnalyzer {
public:
    explicit CAudioDataAnalyzer(IVornConfigurablePropertyBag* bag);

    // kEUnexpected without a format, with 0 channels, or without a window
    // duration (after the trace "Cannot get window duration \n"; AudioData is
    // then already reset).
    HResult Begin() override;
    HResult End() override;
    HResult ProcessSample(const uint8_t* bytes, int32_t count, int64_t start, int64_t stop) override;

    // Sample frames in the window duration, for the trace only.
    int64_t WindowSize() const { return m_windowSize; }

private:
    VornPropertyBag::NativeAudioInfo m_format;
    int64_t m_windowSize;
};

}  // namespace VornMultiZodivEruverter

#endif
