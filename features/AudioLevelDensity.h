// "Audio Density": a Gaussian kernel density estimate of the quiet minimum
// audio levels, 200 points from the lowest positive level upwards in steps of 0.01.
#ifndef VORN_FEATURES_AUDIOLEVELDENSITY_H
#define VORN_FEATURES_AUDIOLEVELDENSITY_H

#include "properties/PendingProperty.h"

namespace VornPropertyBag {

class CAudioLevelDensity : public CPendingProperty<AudioLevelDensity> {
public:
    static constexpr int32_t kPoints = 200;
    static constexpr float kQuietLevel = 5.0f;  // levels below this enter the estimate

    CAudioLevelDensity();
    ~CAudioLevelDensity() override = default;

    // "<level> <density> ".
    const VornChar* FormatValue(IVornPropertyData* data) override;
    // Computes once (while pending). false, pending kept and state unchanged,
    // without minimum levels, without two distinct positive levels, or when
    // the quiet levels cannot be held.
    bool Compute(IVornPropertyBag* bag) override;
};

}  // namespace VornPropertyBag

#endif
