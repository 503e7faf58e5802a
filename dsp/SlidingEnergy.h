// Sum of the last W values of a stream (squared samples), kept with one
// addition and one subtraction per value in a power-of-two ring.
#ifndef VORN_DSP_SLIDINGENERGY_H
#define VORN_DSP_SLIDINGENERGY_H

#include <cstdint>
#include <memory>

namespace VornMultiZodivEruverter {

class CSlidingEnergy {
public:
    CSlidingEnergy() = default;

    // Ring of the smallest power of two not below windowLength (1 when
    // windowLength <= 1). false when it cannot be allocated or its byte count
    // does not fit 32 bits.
    bool Init(int32_t windowLength);

    // Takes the value of frame n (n = the number of values pushed before) and
    // returns true when n >= W: the energy is then the sum of the W values
    // ending at frame n. The value W frames back is read before the ring slot
    // is overwritten, which matters when the ring has exactly W entries.
    bool Push(uint32_t value) {
        const int64_t n = m_position++;
        uint32_t& slot = m_ring[static_cast<size_t>(n) & m_mask];
        if (n >= m_window) {
            const uint32_t old = m_ring[static_cast<size_t>(n - m_window) & m_mask];
            slot = value;
            m_energy += static_cast<int64_t>(value) - static_cast<int64_t>(old);
            return true;
        }
        slot = value;
        m_energy += value;
        return false;
    }

    int64_t Energy() const { return m_energy; }
    int32_t WindowLength() const { return m_window; }
    uint32_t RingSize() const { return m_mask + 1; }

private:
    std::unique_ptr<uint32_t[]> m_ring;
    uint32_t m_mask = 0;
    int32_t m_window = 0;
    int64_t m_position = 0;
    int64_t m_energy = 0;
};

}  // namespace VornMultiZodivEruverter

#endif
