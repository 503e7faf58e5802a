// "Audio window": the window of the minimum audio level measure.
#ifndef VORN_FEATURES_AUDIOWINDOWDURATION_H
#define VORN_FEATURES_AUDIOWINDOWDURATION_H

#include "properties/TypedProperty.h"

namespace VornPropertyBag {

class CAudioWindowDuration : public CTypedProperty<AudioWindowDuration> {
public:
    static constexpr int64_t kDuration = 300000;  // 100-ns units: 30 ms, whatever the format

    CAudioWindowDuration();
    ~CAudioWindowDuration() override = default;

    // "<seconds> ".
    const VornChar* FormatValue(IVornPropertyData* data) override;
    // DEFAULT once the bag holds the audio format; otherwise UNDEFINED and false.
    bool Compute(IVornPropertyBag* bag) override;
};

}  // namespace VornPropertyBag

#endif
