/*
 * Checks RealFft against a directly summed Fourier transform of pseudo-random input, then checks
 * that Inverse brings the input back.
 */
#include "analysis/beats/RealFft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace vorn::analysis::beats {
namespace {

TEST(RealFftTest, RefusesLengthsThatAreNoPowerOfTwo) {
    // 1 and 2 are powers of two but too short, and are refused as well.
    for (size_t size : {0u, 1u, 2u, 3u, 6u, 100u}) EXPECT_THROW(RealFft{size}, std::invalid_argument) << size;
}

TEST(RealFftTest, MatchesTheDirectTransformAndInvertsIt) {
    for (size_t size : {4u, 8u, 32u, 256u}) {
        RealFft fft(size);
        std::vector<float> x(size);
        uint32_t state = 99;
        for (float& v : x) {
            state = state * 1664525u + 1013904223u;
            // The upper 24 bits divided by 2^23, less 1, give values from -1 up to just below 1.
            v = static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
        }
        std::vector<std::complex<float>> spectrum(size / 2 + 1);
        fft.Forward(x.data(), spectrum.data());
        const double pi = std::acos(-1.0);
        for (size_t k = 0; k <= size / 2; ++k) {
            std::complex<double> direct = 0.0;
            for (size_t n = 0; n < size; ++n) direct += static_cast<double>(x[n]) * std::polar(1.0, -2.0 * pi * k * n / size);
            // The allowed error grows with the number of terms summed: 0.004 for 4 samples, 0.256
            // for 256.
            EXPECT_NEAR(spectrum[k].real(), direct.real(), 1e-3 * size) << size << " bin " << k;
            EXPECT_NEAR(spectrum[k].imag(), direct.imag(), 1e-3 * size) << size << " bin " << k;
        }
        std::vector<float> back(size);
        fft.Inverse(spectrum.data(), back.data());
        // Compared without a factor, so Inverse must include the division by the length.
        for (size_t n = 0; n < size; ++n) EXPECT_NEAR(back[n], x[n], 1e-4) << size << " sample " << n;
    }
}

}  // namespace
}  // namespace vorn::analysis::beats
