/*
 * Computes a picture's pixel count in 64 bits, so that a product too large for int32_t becomes 0
 * instead of wrapping.
 */
#include "sampling/SampleAnalyzer.h"

#include <cstdint>

namespace VornMultiZodivEruverter {

int32_t CSampleAnalyzer::PictureSize(const VornPropertyBag::NativeVideoInfo& format) {
    const int64_t size = static_cast<int64_t>(format.bmiHeader.width) * format.bmiHeader.height;
    return size >= 1 && size <= INT32_MAX ? static_cast<int32_t>(size) : 0;
}

}  // namespace VornMultiZodivEruverter
