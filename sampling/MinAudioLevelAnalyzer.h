// The quietest window of every block of window positions, measured on the
// first audio channel.
#ifndef VORN_SAMPLING_MINAUDIOLEVELANALYZER_H
#define VORN_SAMPLING_MINAUDIOLEVELANALYZER_H

#include "sampling/SampleAnalyzer.h"
#include "dsp/SlidingEnergy.h"

namespace VornMultiZodivEruverter {

// A window of W sample frames (the window duration rounded up to a multiple
// of 16 frames) slides frame by frame over the stream, across buffer
// boundaries. From frame W on, every window position is one candidate of the
// current block; after W positions the block's quietest window (the earliest
// of equal ones) becomes a MinAudioLevel record: the time of the window's
// middle and sqrt(window energy) / W.
class CMinAudioLevelAnalyzer final : public CSampleAnalyzer {
public:
    explicit CMinAudioLevelAnalyzer(IVornConfigurablePropertyBag* bag);

    // kEUnexpected without a format or window duration, with 0 channels, or
    // when W <= 0 (after the trace "window size : %d \n"); kEOutOfMemory when
    // the ring cannot be allocated or its size does not fit 32-bit sizes.
    HResult Begin() override;
    HResult End() override;
    HResult ProcessSample(const uint8_t* bytes, int32_t count, int64_t start, int64_t stop) override;

    int32_t WindowSize() const { return m_windowSize; }
    uint32_t RingSize() const { return m_energy.RingSize(); }
    // Sample frames processed since Begin.
    int64_t SamplePosition() const { return m_samplePosition; }

private:
    int32_t m_windowSize;
    CSlidingEnergy m_energy;
    int64_t m_minimum;
    int64_t m_minimumTime;  // 100-ns units
    int32_t m_blockPosition;
    int64_t m_samplePosition;
    VornPropertyBag::NativeAudioInfo m_format;
    int64_t m_windowDuration;  // 100-ns units
};

}  // namespace VornMultiZodivEruverter

#endif
