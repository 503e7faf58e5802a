// Byte sums of luminance planes and pictures.
#ifndef VORN_DSP_SUMBYTES_H
#define VORN_DSP_SUMBYTES_H

#include <cstdint>

#include "dsp/Cpu.h"

namespace VornMultiZodivEruverter {

// The plain sum of `count` bytes modulo 2^32; 0 for a null pointer or
// count <= 0. Any alignment of `data`.
uint32_t SumBytesScalar(const uint8_t* data, int32_t count);
uint32_t SumBytesSse2(const uint8_t* data, int32_t count);
inline uint32_t SumBytes(const uint8_t* data, int32_t count) { return kActiveKernels.sumBytes(data, count); }

// The exact sum of `count` bytes: never wraps and never turns negative, so
// means of large bright pictures are true means.
uint64_t SumBytesWide(const uint8_t* data, int32_t count);

}  // namespace VornMultiZodivEruverter

#endif
