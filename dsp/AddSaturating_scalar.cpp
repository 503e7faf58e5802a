// The scalar reference of the saturating add: one byte at a time.
#include "dsp/AddSaturating.h"

namespace VornMultiZodivEruverter {

void AddSaturatingScalar(uint16_t* partial, const uint8_t* plane, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t value = uint32_t{partial[i]} + plane[i];
        partial[i] = static_cast<uint16_t>(value > 0xFFFF ? 0xFFFF : value);
    }
}

}  // namespace VornMultiZodivEruverter
