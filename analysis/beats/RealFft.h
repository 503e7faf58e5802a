// Transform of a real sequence of a power-of-two length: the spectrum's
// non-negative frequencies, and back.
#ifndef VORN_ANALYSIS_BEATS_REALFFT_H
#define VORN_ANALYSIS_BEATS_REALFFT_H

#include <complex>
#include <cstddef>
#include <vector>

namespace vorn::analysis::beats {

class RealFft {
public:
    // size: a power of two, at least 4; std::invalid_argument otherwise.
    explicit RealFft(size_t size);

    size_t Size() const { return m_size; }

    // in: Size() samples; out: Size() / 2 + 1 bins (unnormalised).
    void Forward(const float* in, std::complex<float>* out);
    // in: Size() / 2 + 1 bins of a real sequence's spectrum; out: Size()
    // samples, scaled so that Inverse(Forward(x)) is x.
    void Inverse(const std::complex<float>* in, float* out);

private:
    void Complex(std::complex<float>* data, bool inverse) const;

    size_t m_size;
    size_t m_half;
    std::vector<size_t> m_reversed;
    std::vector<std::complex<float>> m_twiddles;  // of the half-length transform
    std::vector<std::complex<float>> m_split;     // e^(-2 pi i k / size)
    std::vector<std::complex<float>> m_work;
};

}  // namespace vorn::analysis::beats

#endif
