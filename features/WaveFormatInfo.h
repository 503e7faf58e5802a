// The value storage of CNativeAudioInfo, behind its own text buffer.
#ifndef VORN_FEATURES_WAVEFORMATINFO_H
#define VORN_FEATURES_WAVEFORMATINFO_H

#include "VornPropertyBag.h"

namespace VornPropertyBag {

struct CWaveFormatInfo {
    static constexpr int kTextChars = 255;
    VornChar formatText[kTextChars];
    NativeAudioInfo format;
};

}  // namespace VornPropertyBag

#endif
