// SSE2 byte sum: the sum of absolute differences against zero adds 8 bytes
// into each 64-bit lane without any overflow, so no chunking is needed and
// the result is the plain sum. Bytes before the first 16-byte boundary and
// after the last whole block are added one by one.
#include <emmintrin.h>

#include <cstddef>

#include "dsp/SumBytes.h"

namespace VornMultiZodivEruverter {

uint32_t SumBytesSse2(const uint8_t* data, int32_t count) {
    if (!data || count <= 0) return 0;
    const uint8_t* p = data;
    const uint8_t* const end = data + count;
    uint64_t sum = 0;
    while (p < end && (reinterpret_cast<uintptr_t>(p) & 15) != 0) sum += *p++;

    const __m128i zero = _mm_setzero_si128();
    __m128i total0 = zero;
    __m128i total1 = zero;
    const ptrdiff_t blocks = (end - p) / 16;
    const uint8_t* const blockEnd = p + blocks * 16;
    for (; blockEnd - p >= 64; p += 64) {
        const __m128i a = _mm_load_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i b = _mm_load_si128(reinterpret_cast<const __m128i*>(p + 16));
        const __m128i c = _mm_load_si128(reinterpret_cast<const __m128i*>(p + 32));
        const __m128i d = _mm_load_si128(reinterpret_cast<const __m128i*>(p + 48));
        total0 = _mm_add_epi64(total0, _mm_add_epi64(_mm_sad_epu8(a, zero), _mm_sad_epu8(b, zero)));
        total1 = _mm_add_epi64(total1, _mm_add_epi64(_mm_sad_epu8(c, zero), _mm_sad_epu8(d, zero)));
    }
    for (; p < blockEnd; p += 16) {
        const __m128i a = _mm_load_si128(reinterpret_cast<const __m128i*>(p));
        total0 = _mm_add_epi64(total0, _mm_sad_epu8(a, zero));
    }
    const __m128i total = _mm_add_epi64(total0, total1);
    alignas(16) uint64_t lanes[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), total);
    sum += lanes[0] + lanes[1];

    while (p < end) sum += *p++;
    return static_cast<uint32_t>(sum);
}

}  // namespace VornMultiZodivEruverter
