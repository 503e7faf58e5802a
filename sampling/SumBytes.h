// Byte sums of luminance planes and pictures.
#ifndef VORN_SAMPLING_SUMBYTES_H
#define VORN_SAMPLING_SUMBYTES_H

#include <cstdint>

namespace VornMultiZodivEruverter {

// The plain sum of `count` bytes modulo 2^32 (0 for count <= 0 or a null
// pointer), by the vector kernel where the target has one.
uint32_t SumBytes(const uint8_t* data, int32_t count);

// The exact sum of `count` bytes: never wraps and never turns negative, so
// means of large bright pictures are true means.
uint64_t SumBytesWide(const uint8_t* data, int32_t count);

}  // namespace VornMultiZodivEruverter

#endif
