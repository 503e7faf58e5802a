// "Audio Data": the list the audio data analyzer fills.
#ifndef VORN_FEATURES_AUDIODATA_H
#define VORN_FEATURES_AUDIODATA_H

#include "properties/TypedProperty.h"

namespace VornPropertyBag {

class CAudioData : public CTypedProperty<AudioData> {
public:
    CAudioData();
    ~CAudioData() override = default;

    // "<seconds> <level> ".
    const VornChar* FormatValue(IVornPropertyData* data) override;
};

}  // namespace VornPropertyBag

#endif
