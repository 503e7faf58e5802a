// "Min audio level": the list the minimum level analyzer fills.
#ifndef VORN_FEATURES_MINAUDIOLEVEL_H
#define VORN_FEATURES_MINAUDIOLEVEL_H

#include "properties/TypedProperty.h"

namespace VornPropertyBag {

class CMinAudioLevel : public CTypedProperty<MinAudioLevel> {
public:
    CMinAudioLevel();
    ~CMinAudioLevel() override = default;

    // "<seconds> <level>".
    const VornChar* FormatValue(IVornPropertyData* data) override;
};

}  // namespace VornPropertyBag

#endif
