/*
 * Computes a forward, unscaled FFT in place on a buffer of kSize complex values, and makes the
 * Hamming window to weight the input with. Transform builds its swap and twiddle tables on first
 * use through BuildTables and reuses them afterwards. Failures are noted in m_status rather than
 * thrown.
 */
#include "Fft.h"

#include <cmath>
#include <new>

namespace VornMultiZodivEruverter {
namespace {

constexpr double kTwoPi = 6.28318530717958647692;

// Mirrors the low kLog2Size bits; with 10 bits, 1 becomes 512 and 6 becomes 384.
int32_t BitReversed(int32_t index) {
    int32_t reversed = 0;
    for (int32_t bit = 0; bit < CFft::kLog2Size; ++bit) reversed |= ((index >> bit) & 1) << (CFft::kLog2Size - 1 - bit);
    return reversed;
}

}  // namespace

CFft::CFft() : m_status(kOk), m_tableMarker(-1), m_swapCount(0), m_swaps(nullptr), m_twiddles(nullptr) {}

CFft::~CFft() {
    delete[] m_swaps;
    delete[] m_twiddles;
}

FftComplex* CFft::AllocateBuffer() {
    FftComplex* buffer = new (std::nothrow) FftComplex[kSize];
    if (!buffer) m_status = kOutOfMemory;
    return buffer;
}

void CFft::FreeBuffer(FftComplex* buffer) { delete[] buffer; }

void CFft::MakeHammingWindow(float* window) {
    if (!window) {
        m_status = kInvalidArgument;
        return;
    }
    // cos(2πn/1023) advanced by rotation.
    const double step = kTwoPi / (kSize - 1);
    // One cosine and one sine suffice: each step turns the point (c, s) by the same angle. The
    // window runs from 0.54 - 0.46 = 0.08 up to about 1 and back.
    const double stepCos = std::cos(step);
    const double stepSin = std::sin(step);
    double c = 1.0;
    double s = 0.0;
    window[0] = 0.08f;
    for (int32_t n = 1; n < kSize; ++n) {
        const double nextC = c * stepCos - s * stepSin;
        s = s * stepCos + c * stepSin;
        c = nextC;
        window[n] = static_cast<float>(0.54 - 0.46 * c);
    }
}

bool CFft::BuildTables() {
    delete[] m_swaps;
    delete[] m_twiddles;
    m_swapCount = 0;
    m_swaps = new (std::nothrow) SwapPair[kSize / 2];
    m_twiddles = new (std::nothrow) Twiddle[kLog2Size];
    if (!m_swaps || !m_twiddles) {
        delete[] m_swaps;
        delete[] m_twiddles;
        m_swaps = nullptr;
        m_twiddles = nullptr;
        m_status = kOutOfMemory;
        return false;
    }
    // The first and last index are their own mirror images. Taking only i < j lists each pair
    // once, as swapping it twice would undo it.
    for (int32_t i = 1; i < kSize - 1; ++i) {
        const int32_t j = BitReversed(i);
        if (i < j) m_swaps[m_swapCount++] = {i, j};
    }
    for (int32_t stage = 0, length = 2; stage < kLog2Size; ++stage, length <<= 1) {
        const double theta = kTwoPi / length;
        // Stores cos(theta) - 1 as -2 sin²(theta / 2), which keeps its digits when theta is small.
        // The negative sine gives the forward direction.
        const double half = std::sin(0.5 * theta);
        m_twiddles[stage] = {-2.0 * half * half, -std::sin(theta)};
    }
    // Set only after both tables are complete, so after a failed allocation the next Transform
    // tries again.
    m_tableMarker = kLog2Size;
    return true;
}

void CFft::Transform(FftComplex* buffer) {
    if (!buffer) {
        m_status = kInvalidArgument;
        return;
    }
    // Without tables the buffer is left as it was.
    if (m_tableMarker != kLog2Size && !BuildTables()) return;

    for (int32_t k = 0; k < m_swapCount; ++k) {
        const FftComplex t = buffer[m_swaps[k].i];
        buffer[m_swaps[k].i] = buffer[m_swaps[k].j];
        buffer[m_swaps[k].j] = t;
    }
    // Each stage joins blocks of `half` values into blocks twice as long, from neighbouring pairs
    // up to the whole buffer.
    for (int32_t stage = 0, half = 1; stage < kLog2Size; ++stage, half <<= 1) {
        const double wpr = m_twiddles[stage].wpr;
        const double wpi = m_twiddles[stage].wpi;
        const int32_t length = half << 1;
        double wr = 1.0;
        double wi = 0.0;
        for (int32_t m = 0; m < half; ++m) {
            for (int32_t i = m; i < kSize; i += length) {
                FftComplex& a = buffer[i];
                FftComplex& b = buffer[i + half];
                const float tr = static_cast<float>(wr * b.re - wi * b.im);
                const float ti = static_cast<float>(wr * b.im + wi * b.re);
                // b is written first because it needs the old a.
                b.re = a.re - tr;
                b.im = a.im - ti;
                a.re += tr;
                a.im += ti;
            }
            // Advances w by w * (wpr + i wpi). E.g. for length 4 both factors are -1, so w goes
            // from 1 to -i. The old wr is kept because the second line still needs it.
            const double previous = wr;
            wr = wr * wpr - wi * wpi + wr;
            wi = wi * wpr + previous * wpi + wi;
        }
    }
}

}  // namespace VornMultiZodivEruverter
