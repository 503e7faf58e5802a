// "Native video info": the video stream format as the host gives it.
#ifndef VORN_FEATURES_NATIVEVIDEOINFO_H
#define VORN_FEATURES_NATIVEVIDEOINFO_H

#include "features/VideoBitmapInfo.h"
#include "properties/Property.h"

namespace VornPropertyBag {

class CNativeVideoInfo : public CProperty, public CVideoBitmapInfo {
public:
    CNativeVideoInfo();
    ~CNativeVideoInfo() override = default;

    // "<width> x <height> @ <frames per second>, <aspect x> : <aspect y> ";
    // empty when the text would exceed 54 characters.
    const VornChar* FormatValue(IVornPropertyData* data) override;
    // Takes any compatible record and becomes SET, whatever the kind.
    bool SetValue(IVornPropertyData* in) override;
    // The value comes only from outside: UNDEFINED and false.
    bool Compute(IVornPropertyBag* bag) override;
};

}  // namespace VornPropertyBag

#endif
