// SSE2 partial sums: 16 pixels per step, bytes widened to 16-bit words and
// added with unsigned saturation; the last group of fewer than 16 pixels is
// added one by one.
#include <emmintrin.h>

#include "dsp/AddSaturating.h"

namespace VornMultiZodivEruverter {

void AddSaturatingSse2(uint16_t* partial, const uint8_t* plane, int32_t count) {
    if (count <= 0) return;
    const __m128i zero = _mm_setzero_si128();
    int32_t i = 0;
    // Comparing count - i, not i + 32, keeps the index from overflowing near the top of int32_t.
    for (; count - i >= 32; i += 32) {
        const __m128i bytes0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(plane + i));
        const __m128i bytes1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(plane + i + 16));
        __m128i* const sums = reinterpret_cast<__m128i*>(partial + i);
        // Interleaving with zero widens the low eight bytes to words. The aligned load and store
        // rely on `partial` being 16-byte aligned; i advances in multiples of 16 words, which
        // preserves that, while `plane` needs unaligned loads.
        _mm_store_si128(sums, _mm_adds_epu16(_mm_load_si128(sums), _mm_unpacklo_epi8(bytes0, zero)));
        _mm_store_si128(sums + 1, _mm_adds_epu16(_mm_load_si128(sums + 1), _mm_unpackhi_epi8(bytes0, zero)));
        _mm_store_si128(sums + 2, _mm_adds_epu16(_mm_load_si128(sums + 2), _mm_unpacklo_epi8(bytes1, zero)));
        _mm_store_si128(sums + 3, _mm_adds_epu16(_mm_load_si128(sums + 3), _mm_unpackhi_epi8(bytes1, zero)));
    }
    // Runs at most once, since fewer than 32 pixels remain.
    for (; count - i >= 16; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(plane + i));
        __m128i* const sums = reinterpret_cast<__m128i*>(partial + i);
        _mm_store_si128(sums, _mm_adds_epu16(_mm_load_si128(sums), _mm_unpacklo_epi8(bytes, zero)));
        _mm_store_si128(sums + 1, _mm_adds_epu16(_mm_load_si128(sums + 1), _mm_unpackhi_epi8(bytes, zero)));
    }
    // Must clamp exactly as _mm_adds_epu16 does, so that a pixel's sum does not depend on its
    // position: 65500 + 200 gives 65535 in both.
    for (; i < count; ++i) {
        const uint32_t value = uint32_t{partial[i]} + plane[i];
        partial[i] = static_cast<uint16_t>(value > 0xFFFF ? 0xFFFF : value);
    }
}

}  // namespace VornMultiZodivEruverter
