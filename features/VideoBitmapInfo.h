// The value storage of CNativeVideoInfo, behind its own text buffer.
#ifndef VORN_FEATURES_VIDEOBITMAPINFO_H
#define VORN_FEATURES_VIDEOBITMAPINFO_H

#include "VornPropertyBag.h"

namespace VornPropertyBag {

struct CVideoBitmapInfo {
    static constexpr int kTextChars = 255;
    // The format text is limited to this many characters, terminator included.
    static constexpr int kTextLimit = 55;
    VornChar formatText[kTextChars];
    alignas(8) NativeVideoInfo format;
};

}  // namespace VornPropertyBag

#endif
