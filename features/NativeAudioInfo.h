// "Native audio info": the audio stream format as the host gives it.
#ifndef VORN_FEATURES_NATIVEAUDIOINFO_H
#define VORN_FEATURES_NATIVEAUDIOINFO_H

#include "features/WaveFormatInfo.h"
#include "properties/Property.h"

namespace VornPropertyBag {

class CNativeAudioInfo : public CProperty, public CWaveFormatInfo {
public:
    CNativeAudioInfo();
    ~CNativeAudioInfo() override = default;

    // "<channels> channels / <samples per second> KHz ", in the format's own buffer.
    const VornChar* FormatValue(IVornPropertyData* data) override;
    // Takes any compatible record and becomes SET, whatever the kind.
    bool SetValue(IVornPropertyData* in) override;
    // The value comes only from outside: UNDEFINED and false (a null bag:
    // false, nothing changed).
    bool Compute(IVornPropertyBag* bag) override;
};

}  // namespace VornPropertyBag

#endif
