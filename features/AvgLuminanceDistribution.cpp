/*
 * Turns the per-picture luminance means in the bag into a histogram with one record per bin.
 * Compute counts the pictures through Bin, then appends the bins in ascending order with their
 * limits and their share of all pictures. Once that succeeds, the cleared pending flag makes
 * further calls return at once with the list unchanged.
 */
#include "features/AvgLuminanceDistribution.h"

#include "component/Timer.h"
#include "platform/Trace.h"

namespace VornPropertyBag {

CAvgLuminanceDistribution::CAvgLuminanceDistribution(const VornPlatform::ClockSource& clock)
    : CPendingProperty(VORN_TEXT("Luminance Dist."), true), m_clock(&clock) {}

const VornChar* CAvgLuminanceDistribution::FormatValue(IVornPropertyData* data) {
    const LuminanceDistribution* record = RecordOf(data);
    if (!record) return UndefinedText();
    return FormatValueText("%s %s %s", CDecimalText(record->lower, 3).Text(), CDecimalText(record->upper, 3).Text(),
                           CDecimalText(record->fraction, 3).Text());
}

int32_t CAvgLuminanceDistribution::Bin(float luminance) {
    const float position = luminance * 100.0f / 255.0f;
    // The negated test also catches NaN, which fails every ordered comparison and must not reach
    // the integer cast.
    if (!(position >= 0.0f)) return 0;
    // Limiting before the cast keeps huge and infinite values out of the conversion; a luminance
    // of 255 gives position 100 and lands in bin 99.
    if (position >= static_cast<float>(kBins - 1)) return kBins - 1;
    return static_cast<int32_t>(position);
}

bool CAvgLuminanceDistribution::Compute(IVornPropertyBag* bag) {
    if (!bag) return false;
    if (!m_pending) return true;
    VornMultiZodivEruverter::CTimer timer(*m_clock);
    timer.Start();
    // The list is emptied before the picture count is checked, so a call without pictures leaves
    // it empty and still pending for a later try.
    ClearList();
    const int32_t n = bag->GetValueCount(FrameColor::kTypeId);
    if (n <= 0) return false;

    // At most n pictures fall into one bin, so 32-bit counters hold any count.
    int32_t counters[kBins] = {};
    CPropertyData<FrameColor> color;
    for (int32_t i = 0; i < n; ++i) {
        bag->GetValue(&color, i);
        ++counters[Bin(color.value.y)];
    }
    for (int32_t k = 0; k < kBins; ++k) {
        LuminanceDistribution bin;
        // Bin 40, for example, runs from 102 to 104.55.
        bin.lower = static_cast<float>(k) * 255.0f / 100.0f;
        bin.upper = static_cast<float>(k + 1) * 255.0f / 100.0f;
        bin.fraction = static_cast<float>(counters[k]) / static_cast<float>(n);
        Append(bin);
    }
    CloseComputedList();
    m_pending = false;
    VornPlatform::Trace("time : %.3f \n", timer.GetElapsedMs() / 1000.0);
    return true;
}

}  // namespace VornPropertyBag
