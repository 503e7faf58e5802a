// The bounds of include/VornMedia.h applied to a stream format. A height may
// be negative (a top-down picture); zero sizes and rates are left to the
// checks of those who use them.
#ifndef VORN_COMPONENT_FORMATBOUNDS_H
#define VORN_COMPONENT_FORMATBOUNDS_H

#include <cstdint>

#include "VornMedia.h"

namespace VornMultiZodivEruverter {

inline bool PictureWithinBounds(int32_t width, int32_t height) {
    const int64_t w = width < 0 ? -int64_t{width} : width;
    const int64_t h = height < 0 ? -int64_t{height} : height;
    return w <= VornCom::kMaxPictureSide && h <= VornCom::kMaxPictureSide && w * h <= VornCom::kMaxPicturePixels;
}

inline bool AudioWithinBounds(uint32_t samplesPerSec, uint32_t channels) {
    return samplesPerSec <= VornCom::kMaxSamplesPerSec && channels <= VornCom::kMaxChannels;
}

inline bool WithinBounds(const VornCom::VIDEOINFOHEADER2& format) {
    return PictureWithinBounds(format.bmiHeader.width, format.bmiHeader.height);
}

inline bool WithinBounds(const VornCom::WAVEFORMATEX& format) {
    return AudioWithinBounds(format.samplesPerSec, format.channels);
}

}  // namespace VornMultiZodivEruverter

#endif
