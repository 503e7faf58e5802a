// The frame accumulator's kernel: bytes added into 16-bit partial sums.
#ifndef VORN_DSP_ADDSATURATING_H
#define VORN_DSP_ADDSATURATING_H

#include <cstdint>

#include "dsp/Cpu.h"

namespace VornMultiZodivEruverter {

// partial[i] := min(65535, partial[i] + plane[i]) for i < count. `partial`
// starts on a 16-byte boundary, `plane` anywhere. Nothing for count <= 0.
void AddSaturatingScalar(uint16_t* partial, const uint8_t* plane, int32_t count);
void AddSaturatingSse2(uint16_t* partial, const uint8_t* plane, int32_t count);
inline void AddSaturating(uint16_t* partial, const uint8_t* plane, int32_t count) {
    kActiveKernels.addSaturating(partial, plane, count);
}

}  // namespace VornMultiZodivEruverter

#endif
