// "Native video info": the video stream format as the host gives it.
#ifndef VORN_FEATURES_NATIVEVIDEOINFO_H
#define VORN_FEATURES_NATIVEVIDEOINFO_H

#include "properties/Property.h"

namespace VornPropertyBag {

// The value storage of CNativeVideoInfo, behind its own text buffer.
struct CVideoBitmapInfo {
    static constexpr int kTextChars = 255;
    // The format text is limited to this many characters, terminator included.
    static constexpr int kTextLimit = 55;
    VornChar formatText[kTextChars];
    alignas(8) NativeVideoInfo format;
};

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
