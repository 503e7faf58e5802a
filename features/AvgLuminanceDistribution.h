// "Luminance Dist.": a histogram of the mean picture luminance in 100 bins over 0 .. 255.
#ifndef VORN_FEATURES_AVGLUMINANCEDISTRIBUTION_H
#define VORN_FEATURES_AVGLUMINANCEDISTRIBUTION_H

#include "platform/Clock.h"
#include "properties/PendingProperty.h"

namespace VornPropertyBag {

class CAvgLuminanceDistribution : public CPendingProperty<LuminanceDistribution> {
public:
    static constexpr int32_t kBins = 100;

    // `clock` times the computation for its trace line.
    explicit CAvgLuminanceDistribution(const VornPlatform::ClockSource& clock = VornPlatform::SystemClock());
    ~CAvgLuminanceDistribution() override = default;

    // "<lower> <upper> <fraction>".
    const VornChar* FormatValue(IVornPropertyData* data) override;
    // Computes once (while pending): 100 bins, traces "time : <seconds> ".
    // false without pictures.
    bool Compute(IVornPropertyBag* bag) override;

    // The bin of a mean luminance: truncate(y * 100 / 255) in single
    // precision, limited to 0 .. 99; a negative or NaN luminance falls into
    // bin 0, an infinite one into bin 0 or 99 by its sign.
    static int32_t Bin(float luminance);

private:
    const VornPlatform::ClockSource* m_clock;
};

}  // namespace VornPropertyBag

#endif
