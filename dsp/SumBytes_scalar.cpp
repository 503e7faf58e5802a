// The scalar reference of the byte sum: one byte at a time.
#include "dsp/SumBytes.h"

namespace VornMultiZodivEruverter {

uint32_t SumBytesScalar(const uint8_t* data, int32_t count) {
    if (!data || count <= 0) return 0;
    uint32_t sum = 0;
    for (int32_t i = 0; i < count; ++i) sum += data[i];
    return sum;
}

}  // namespace VornMultiZodivEruverter
