// The per-byte kernels of the frame tools, each in a scalar reference and a
// vector form that gives the same results. The vector forms use 128-bit
// integer instructions where the target has them (SSE2); elsewhere they are
// the scalar references under the vector names.
#ifndef VORN_SAMPLING_VECTORKERNELS_H
#define VORN_SAMPLING_VECTORKERNELS_H

#include <cstdint>

namespace VornMultiZodivEruverter {

// Sum of `count` bytes modulo 2^32; 0 for a null pointer or count <= 0.
// Any alignment of `data`.
uint32_t SumBytesScalar(const uint8_t* data, int32_t count);
uint32_t SumBytesVector(const uint8_t* data, int32_t count);

// partial[i] := min(65535, partial[i] + plane[i]) for i < count. `partial`
// starts on a 16-byte boundary, `plane` anywhere. Nothing for count <= 0.
void AddSaturatingScalar(uint16_t* partial, const uint8_t* plane, int32_t count);
void AddSaturatingVector(uint16_t* partial, const uint8_t* plane, int32_t count);

}  // namespace VornMultiZodivEruverter

#endif
