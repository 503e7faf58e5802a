#include "analysis/beats/RealFft.h"

#include <cmath>
#include <stdexcept>

namespace vorn::analysis::beats {

RealFft::RealFft(size_t size) : m_size(size), m_half(size / 2) {
    if (size < 4 || (size & (size - 1)) != 0) throw std::invalid_argument("transform length must be a power of two, at least 4");
    const double pi = std::acos(-1.0);
    m_reversed.resize(m_half);
    size_t bits = 0;
    while ((size_t{1} << bits) < m_half) ++bits;
    for (size_t i = 0; i < m_half; ++i) {
        size_t r = 0;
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

void RealFft::Complex(std::complex<float>* data, bool inverse) const {
    for (size_t i = 0; i < m_half; ++i) {
        if (i < m_reversed[i]) std::swap(data[i], data[m_reversed[i]]);
    }
    for (size_t length = 2; length <= m_half; length <<= 1) {
        const size_t half = length / 2;
        const size_t stride = m_half / length;
        for (size_t start = 0; start < m_half; start += length) {
            for (size_t j = 0; j < half; ++j) {
                std::complex<float> w = m_twiddles[j * stride];
                if (inverse) w = std::conj(w);
                const std::complex<float> a = data[start + j];
                const std::complex<float> b = data[start + j + half] * w;
                data[start + j] = a + b;
                data[start + j + half] = a - b;
            }
        }
    }
}

void RealFft::Forward(const float* in, std::complex<float>* out) {
    for (size_t i = 0; i < m_half; ++i) m_work[i] = {in[2 * i], in[2 * i + 1]};
    Complex(m_work.data(), false);
    // Split the transform of the even and odd samples packed as one complex sequence.
    for (size_t k = 0; k <= m_half; ++k) {
        const std::complex<float> z = m_work[k % m_half];
        const std::complex<float> zc = std::conj(m_work[(m_half - k) % m_half]);
        const std::complex<float> even = 0.5f * (z + zc);
        const std::complex<float> odd = std::complex<float>(0.0f, -0.5f) * (z - zc);
        out[k] = even + m_split[k] * odd;
    }
}

void RealFft::Inverse(const std::complex<float>* in, float* out) {
    for (size_t k = 0; k < m_half; ++k) {
        const std::complex<float> a = in[k];
        const std::complex<float> b = std::conj(in[m_half - k]);
        const std::complex<float> even = 0.5f * (a + b);
        const std::complex<float> odd = 0.5f * (a - b) * std::conj(m_split[k]);
        m_work[k] = even + std::complex<float>(0.0f, 1.0f) * odd;
    }
    Complex(m_work.data(), true);
    const float scale = 1.0f / static_cast<float>(m_half);
    for (size_t i = 0; i < m_half; ++i) {
        out[2 * i] = m_work[i].real() * scale;
        out[2 * i + 1] = m_work[i].imag() * scale;
    }
}

}  // namespace vorn::analysis::beats
