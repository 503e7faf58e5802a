// "Frame Color": the list of plane means the frame colour analyzer fills.
#ifndef VORN_FEATURES_FRAMECOLOR_H
#define VORN_FEATURES_FRAMECOLOR_H

#include "properties/TypedProperty.h"

namespace VornPropertyBag {

class CFrameColor : public CTypedProperty<FrameColor> {
public:
    CFrameColor();
    ~CFrameColor() override = default;

    // "<first> <second> <third>" plane means.
    const VornChar* FormatValue(IVornPropertyData* data) override;
};

}  // namespace VornPropertyBag

#endif
