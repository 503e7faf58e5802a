// "Audio Separator": the level that separates silence from sound, taken at
// the first local minimum of the audio level density.
#ifndef VORN_FEATURES_AUDIOSEPARATOR_H
#define VORN_FEATURES_AUDIOSEPARATOR_H

#include "properties/PendingProperty.h"

namespace VornPropertyBag {

class CAudioSeparator : public CPendingProperty<AudioSeparator> {
public:
    CAudioSeparator();
    ~CAudioSeparator() override = default;

    // "<mean level> <separator>".
    const VornChar* FormatValue(IVornPropertyData* data) override;
    // Computes once (while pending); false, nothing changed, without minimum levels.
    bool Compute(IVornPropertyBag* bag) override;
};

}  // namespace VornPropertyBag

#endif
