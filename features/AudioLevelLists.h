// "Audio Data" and "Min audio level": the lists the audio sample analyzers fill.
#ifndef VORN_FEATURES_AUDIOLEVELLISTS_H
#define VORN_FEATURES_AUDIOLEVELLISTS_H

#include "properties/Property.h"

namespace VornPropertyBag {

class CAudioData : public CTypedProperty<AudioData> {
public:
    CAudioData();
    ~CAudioData() override = default;

    // "<seconds> <level> ".
    const VornChar* FormatValue(IVornPropertyData* data) override;
};

class CMinAudioLevel : public CTypedProperty<MinAudioLevel> {
public:
    CMinAudioLevel();
    ~CMinAudioLevel() override = default;

    // "<seconds> <level>".
    const VornChar* FormatValue(IVornPropertyData* data) override;
};

}  // namespace VornPropertyBag

#endif
