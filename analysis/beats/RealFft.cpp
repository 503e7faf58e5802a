/*
 * Computes a real transform of length N with a complex one of half that length. Forward packs even
 * samples as real and odd samples as imaginary parts, transforms them and separates the two
 * spectra; Inverse undoes these steps in reverse order. The constructor builds the tables both
 * directions share. Both also write m_work, so one object must not run two transforms at the same
 * time.
 */
#include "analysis/beats/RealFft.h"

#include <cmath>
#include <stdexcept>

namespace vorn::analysis::beats {

RealFft::RealFft(size_t size) : m_size(size), m_half(size / 2) {
    // The minimum of 4 keeps m_half at 2 or more, so that the twiddle table has at least one
    // entry.
    if (size < 4 || (size & (size - 1)) != 0) throw std::invalid_argument("transform length must be a power of two, at least 4");
    const double pi = std::acos(-1.0);
    m_reversed.resize(m_half);
    size_t bits = 0;
    while ((size_t{1} << bits) < m_half) ++bits;
    for (size_t i = 0; i < m_half; ++i) {
        size_t r = 0;
        // Mirrors the index bits: with m_half 8 there are 3 bits, and index 1 (001) maps to 4
        // (100).
        for (size_t b = 0; b < bits; ++b) r |= ((i >> b) & 1u) << (bits - 1 - b);
        m_reversed[i] = r;
    }
    m_twiddles.resize(m_half / 2);
    for (size_t k = 0; k < m_twiddles.size(); ++k) {
        const double angle = -2.0 * pi * static_cast<double>(k) / static_cast<double>(m_half);
        m_twiddles[k] = {static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))};
    }
    m_split.resize(m_half + 1);
    for (size_t k = 0; k <= m_half; ++k) {
        const double angle = -2.0 * pi * static_cast<double>(k) / static_cast<double>(m_size);
        m_split[k] = {static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))};
    }
    m_work.resize(m_half);
}

// Radix-2 butterflies on plain floats: std::complex products would check
// for infinities on every multiplication.
void RealFft::Complex(std::complex<float>* data, bool inverse) const {
    for (size_t i = 0; i < m_half; ++i) {
        // The test swaps each pair once; without it the second visit would undo the swap.
        if (i < m_reversed[i]) std::swap(data[i], data[m_reversed[i]]);
    }
    float* d = reinterpret_cast<float*>(data);
    const float sign = inverse ? -1.0f : 1.0f;
    for (size_t length = 2; length <= m_half; length <<= 1) {
        const size_t half = length / 2;
        // The table is made for the longest butterfly, so shorter ones step through it: with
        // m_half 8, length 4 uses entries 0 and 2.
        const size_t stride = m_half / length;
        for (size_t start = 0; start < m_half; start += length) {
            for (size_t j = 0; j < half; ++j) {
                const float wr = m_twiddles[j * stride].real();
                const float wi = sign * m_twiddles[j * stride].imag();
                float* a = d + 2 * (start + j);
                float* b = d + 2 * (start + j + half);
                const float br = b[0] * wr - b[1] * wi;
                const float bi = b[0] * wi + b[1] * wr;
                b[0] = a[0] - br;
                b[1] = a[1] - bi;
                a[0] += br;
                a[1] += bi;
            }
        }
    }
}

void RealFft::Forward(const float* in, std::complex<float>* out) {
    for (size_t i = 0; i < m_half; ++i) m_work[i] = {in[2 * i], in[2 * i + 1]};
    Complex(m_work.data(), false);
    // Split the transform of the even and odd samples packed as one complex sequence.
    for (size_t k = 0; k <= m_half; ++k) {
        // The half-length spectrum repeats after m_half bins, so bin m_half reads entry 0, and so
        // does the mirror of bin 0.
        const std::complex<float> z = m_work[k == m_half ? 0 : k];
        const std::complex<float> zc = m_work[k == 0 ? 0 : m_half - k];
        const float evenRe = 0.5f * (z.real() + zc.real());
        const float evenIm = 0.5f * (z.imag() - zc.imag());
        // The odd samples were packed as imaginary parts, so their spectrum is (z - conj(zc)) /
        // 2i, which swaps the real and imaginary roles.
        const float oddRe = 0.5f * (z.imag() + zc.imag());
        const float oddIm = -0.5f * (z.real() - zc.real());
        const float wr = m_split[k].real();
        const float wi = m_split[k].imag();
        out[k] = {evenRe + wr * oddRe - wi * oddIm, evenIm + wr * oddIm + wi * oddRe};
    }
}

void RealFft::Inverse(const std::complex<float>* in, float* out) {
    for (size_t k = 0; k < m_half; ++k) {
        const std::complex<float> a = in[k];
        const std::complex<float> b = in[m_half - k];
        // For a real sequence the mirrored bin, conjugated, holds even minus split * odd, so half
        // the sum gives the even part and half the difference the rotated odd part.
        const float evenRe = 0.5f * (a.real() + b.real());
        const float evenIm = 0.5f * (a.imag() - b.imag());
        const float diffRe = 0.5f * (a.real() - b.real());
        const float diffIm = 0.5f * (a.imag() + b.imag());
        // odd = diff * conj(split); work = even + i * odd
        const float wr = m_split[k].real();
        const float wi = -m_split[k].imag();
        const float oddRe = diffRe * wr - diffIm * wi;
        const float oddIm = diffRe * wi + diffIm * wr;
        m_work[k] = {evenRe - oddIm, evenIm + oddRe};
    }
    Complex(m_work.data(), true);
    // The factor is 1 / m_half, not 1 / m_size, because the complex transform has only m_half
    // points and the halving above already undoes the split.
    const float scale = 1.0f / static_cast<float>(m_half);
    for (size_t i = 0; i < m_half; ++i) {
        out[2 * i] = m_work[i].real() * scale;
        out[2 * i + 1] = m_work[i].imag() * scale;
    }
}

}  // namespace vorn::analysis::beats
