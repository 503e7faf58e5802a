/*
 * Sizes and zeroes the ring that Push indexes through m_mask, so Init must succeed before the
 * first Push.
 */
#include "dsp/SlidingEnergy.h"

#include <new>

namespace VornMultiZodivEruverter {

bool CSlidingEnergy::Init(int32_t windowLength) {
    uint64_t size = 1;
    while (size < static_cast<uint64_t>(windowLength > 1 ? windowLength : 1)) size <<= 1;
    // Clearing everything first means a failed Init keeps nothing of an earlier window.
    m_ring.reset();
    m_mask = 0;
    m_window = 0;
    m_position = 0;
    m_energy = 0;
    if (size * sizeof(uint32_t) > UINT32_MAX) return false;
    m_ring.reset(new (std::nothrow) uint32_t[size]());
    if (!m_ring) return false;
    m_mask = static_cast<uint32_t>(size - 1);
    m_window = windowLength;
    return true;
}

}  // namespace VornMultiZodivEruverter
