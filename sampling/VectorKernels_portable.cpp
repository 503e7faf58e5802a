// Targets without 128-bit integer vectors: the vector kernels are the scalar
// references, so that every owner gets the same sums whichever path it asks for.
#include "sampling/VectorKernels.h"

namespace VornMultiZodivEruverter {

uint32_t SumBytesVector(const uint8_t* data, int32_t count) { return SumBytesScalar(data, count); }

void AddSaturatingVector(uint16_t* partial, const uint8_t* plane, int32_t count) {
    AddSaturatingScalar(partial, plane, count);
}

}  // namespace VornMultiZodivEruverter
