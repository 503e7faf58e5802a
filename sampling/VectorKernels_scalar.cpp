// Scalar references of the frame tools' kernels: one byte at a time. Built
// without automatic vectorisation so that they stay the plain form the
// vector kernels are compared with.
#include "sampling/VectorKernels.h"

namespace VornMultiZodivEruverter {

uint32_t SumBytesScalar(const uint8_t* data, int32_t count) {
    if (!data || count <= 0) return 0;
    uint32_t sum = 0;
    for (int32_t i = 0; i < count; ++i) sum += data[i];
    return sum;
}

void AddSaturatingScalar(uint16_t* partial, const uint8_t* plane, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t value = uint32_t{partial[i]} + plane[i];
        partial[i] = static_cast<uint16_t>(value > 0xFFFF ? 0xFFFF : value);
    }
}

}  // namespace VornMultiZodivEruverter
