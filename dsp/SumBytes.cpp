#include "dsp/SumBytes.h"

namespace VornMultiZodivEruverter {
namespace {

// 2^24 bytes of 255 sum to less than 2^32, so a chunk's 32-bit sum is exact.
constexpr int32_t kExactChunk = 1 << 24;

}  // namespace

uint64_t SumBytesWide(const uint8_t* data, int32_t count) {
    if (!data || count <= 0) return 0;
    uint64_t sum = 0;
    for (int32_t done = 0; done < count;) {
        const int32_t chunk = count - done < kExactChunk ? count - done : kExactChunk;
        sum += SumBytes(data + done, chunk);
        done += chunk;
    }
    return sum;
}

}  // namespace VornMultiZodivEruverter
